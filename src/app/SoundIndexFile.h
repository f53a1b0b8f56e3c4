#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace zerl {

// The sound index file: a text file of sound names, line k (from 0) naming entry k, each line
// taken as read (an empty line gives an empty name). The names end at the first line that equals
// "//EOF" in upper case, or at the end of the file; at most kMaxSoundEntries + 1 of them are
// taken, and nothing of the file after them is read.

// The longest line taken as a name, in the file's bytes: far more than any name a list cell or
// a pop-up row can show, and little enough that a full list of names costs a few megabytes. A
// longer line means the file is no list of names.
inline constexpr std::size_t kSoundNameMaxBytes = 4096;

struct SoundIndex {
    std::vector<std::string> names;
    // Why the file is no sound index (a sentence that names it); empty when it was read whole.
    // The names are then empty.
    std::string error;
};

// Reads the names of the file; onLine (if given) is called once per line read.
SoundIndex ReadSoundIndexFile(const std::filesystem::path& file,
                              const std::function<void()>& onLine = {});

}  // namespace zerl
