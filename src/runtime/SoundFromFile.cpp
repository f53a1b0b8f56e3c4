#include "runtime/ResourceFork.h"
#include "runtime/Sound.h"

namespace rt {

namespace {
constexpr const char* kSoundResourceType = "snd ";
}

// A System 7 sound file keeps its sound in its resource fork, its data fork empty; a file that
// has no such fork, or whose sound cannot be decoded, is tried as a plain sound file.
std::shared_ptr<Sound> Sound::FromAnyFile(const std::filesystem::path& file, std::string* whyNot) {
    std::string whyNoFork;
    bool forkUnread = false;
    if (const std::shared_ptr<ResourceFork> fork =
            ResourceFork::Open(file, &whyNoFork, &forkUnread)) {
        if (fork->ResourceCount(kSoundResourceType) > 0) {
            const std::int32_t id = fork->ResourceID(kSoundResourceType, 0);
            if (auto sound = FromSndResource(fork->GetResource(kSoundResourceType, id))) {
                return *sound;
            }
        }
    } else if (forkUnread) {
        // The fork that could not be read may hold the sound: the file is not taken for a
        // file of another kind.
        if (whyNot) *whyNot = whyNoFork;
        return nullptr;
    }
    return FromFile(file, whyNot);
}

}  // namespace rt
