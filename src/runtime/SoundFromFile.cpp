#include "runtime/ResourceFork.h"
#include "runtime/Sound.h"

namespace rt {

namespace {
constexpr const char* kSoundResourceType = "snd ";
}

// A System 7 sound file keeps its sound in its resource fork, its data fork empty; a file that
// has no such fork, or whose sound cannot be decoded, is tried as a plain sound file.
std::shared_ptr<Sound> Sound::FromAnyFile(const std::filesystem::path& file, std::string* whyNot) {
    if (const OpenedFork fork = ResourceFork::Open(file)) {
        if (fork->ResourceCount(kSoundResourceType) > 0) {
            const std::int32_t id = fork->ResourceID(kSoundResourceType, 0);
            if (auto sound = FromSndResource(fork->GetResource(kSoundResourceType, id))) {
                return *sound;
            }
        }
    } else if (fork.SystemFailed()) {
        // The fork that could not be read may hold the sound: the file is not taken for a
        // file of another kind.
        if (whyNot) *whyNot = fork.Reason();
        return nullptr;
    }
    return FromFile(file, whyNot);
}

}  // namespace rt
