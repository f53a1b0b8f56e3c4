#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/ResourceFork.h"

namespace zerl {

class ZerlMainWindow;

// Where one entry of a rebuilt Mac sound file comes from: the 'snd ' resource `id` of `fork`
// (one of the rebuild's forks).
struct ForkEntry {
    const rt::ResourceFork* fork = nullptr;
    std::int32_t id = 0;
};

// "Create new 'CC Sounds'..." and "Create CC1 'CC Sounds' CC2-like..." differ only in these.
struct ForkRebuild {
    std::string saveTitle;
    std::string savePrompt;
    // The forks read; the rebuild stops when one is missing.
    std::vector<std::shared_ptr<rt::ResourceFork>> forks;
    // Entry k of the new file, in entry order.
    std::vector<ForkEntry> entries;
    // The entries, from the first, whose writing shows in the progress bar and status text.
    std::int32_t entriesShown = 0;
};

// Asks for the output, lists the entries in ListBoxMac and writes them as a Mac sound file with
// the zero trailer, showing the progress in ProgressBar1 and StaticText4. A resource its fork
// does not hold becomes an empty entry. Returns the number of entries listed; 0 when the
// dialog was cancelled, a fork is missing or the output is one of the forks' own files.
std::int32_t BuildMacSoundFileFromForks(ZerlMainWindow& window, const ForkRebuild& rebuild);

}  // namespace zerl
