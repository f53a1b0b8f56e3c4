#include "runtime/ResourceFork.h"
#include "runtime/Sound.h"

namespace rt {

std::shared_ptr<Sound> ResourceFork::GetSound(std::int32_t id) const {
    const Bytes resource = GetResource("snd ", id);
    if (resource.empty()) return nullptr;
    return Sound::FromSndResource(resource);
}

}  // namespace rt
