#include "runtime/ResourceFork.h"
#include "runtime/Sound.h"

namespace rt {

SndResult<std::shared_ptr<Sound>> ResourceFork::GetSound(std::int32_t id) const {
    // A resource that is there but empty is no missing sound: it holds no sound header.
    if (Find(Group("snd "), id) == nullptr) {
        return SndRefusal{SndRefusal::Kind::kNoResource, {}};
    }
    return Sound::FromSndResource(GetResource("snd ", id));
}

}  // namespace rt
