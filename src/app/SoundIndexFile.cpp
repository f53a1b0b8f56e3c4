#include "app/SoundIndexFile.h"

#include <cerrno>

#include "macpc/SoundSetConstants.h"
#include "runtime/PlainFile.h"
#include "runtime/Text.h"
#include "runtime/TextInputStream.h"

namespace zerl {
namespace {

constexpr const char* kEndMarker = "//EOF";

SoundIndex Refused(const std::filesystem::path& file, const std::string& reason) {
    return {{}, "Cannot read " + rt::Quoted(file) + " as a sound index file: " + reason + "."};
}

}  // namespace

SoundIndex ReadSoundIndexFile(const std::filesystem::path& file,
                              const std::function<void()>& onLine) {
    // The most names the list holds: the file is read no further than they reach.
    constexpr std::int64_t kMostNames = std::int64_t{kMaxSoundEntries} + 1;
    auto stream = rt::TextInputStream::Open(file, {kMostNames, kSoundNameMaxBytes});
    if (!stream) return Refused(file, rt::DescribeError(errno));
    SoundIndex index;
    while (!stream->Eof()) {
        std::string line = stream->ReadLine();
        if (onLine) onLine();
        if (!stream->Error().empty()) return Refused(file, stream->Error());
        // Names are text: a zero byte means a file of another kind was chosen.
        if (line.find('\0') != std::string::npos) {
            return Refused(file, "line " + std::to_string(index.names.size() + 1) +
                                     " holds a zero byte: it is no text file");
        }
        if (rt::Uppercase(line) == kEndMarker) break;
        index.names.push_back(std::move(line));
    }
    return index;
}

}  // namespace zerl
