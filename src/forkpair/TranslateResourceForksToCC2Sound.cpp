// "Create new 'CC Sounds'...": a Mac sound file of the game's 323 entries from the fork pair.
#include "app/App.h"
#include "app/ZerlMainWindow.h"
#include "forkpair/MacSoundFileFromForks.h"
#include "forkpair/SoundForkPair.h"
#include "macpc/SoundSetConstants.h"

namespace zerl {

void ZerlMainWindow::PushButtonBuild_Action() {
    App& app = TheApp();
    app.gNumberOfEntries = TranslateResourceForksToCC2Sound(app.gResFork1, app.gResFork2);
}

std::int32_t ZerlMainWindow::TranslateResourceForksToCC2Sound(
    const std::shared_ptr<rt::ResourceFork>& fork1,
    const std::shared_ptr<rt::ResourceFork>& fork2) {
    ForkRebuild rebuild;
    rebuild.saveTitle = "Save new 'CC Sounds' file in MAC-format";
    rebuild.savePrompt = "Enter name of output file to store the new MAC-like 'CC Sounds':";
    rebuild.forks = {fork1, fork2};
    // Entry n is resource 3000 + n, from file #1 up to entry 160 and from file #2 after it.
    for (std::int32_t n = 0; n < kCC2EntryCount; ++n) {
        const auto& fork = n < kForkSplitEntry ? rebuild.forks[0] : rebuild.forks[1];
        rebuild.entries.push_back({fork.get(), kSoundResIdBase + n});
    }
    rebuild.entriesShown = kCC2EntryCount;
    return BuildMacSoundFileFromForks(*this, rebuild);
}

}  // namespace zerl
