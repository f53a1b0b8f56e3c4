// "Create CC1 'CC Sounds' CC2-like...": Close Combat 1's sound fork rebuilt as a Mac sound file
// in CC2's layout.
#include "app/App.h"
#include "app/ZerlMainWindow.h"
#include "forkpair/CC1SoundIdRanges.h"
#include "forkpair/MacSoundFileFromForks.h"

namespace zerl {

void ZerlMainWindow::PushButtonCC1Create_Action() {
    App& app = TheApp();
    app.gNumberOfEntries = TranslateResourceForksToCC1Sound(app.gResFork1);
}

std::int32_t ZerlMainWindow::TranslateResourceForksToCC1Sound(
    const std::shared_ptr<rt::ResourceFork>& fork) {
    ForkRebuild rebuild;
    rebuild.saveTitle = "Save new 'CC Sounds' file in MAC-CC2pseudo-format";
    rebuild.savePrompt = "Enter name of output file to store the new MAC-CC2-like 'CC Sounds':";
    rebuild.forks = {fork};
    for (const std::int32_t id : CC1SoundIds()) rebuild.entries.push_back({fork.get(), id});
    // Only the entries of the first range show their progress; the bar then rests there.
    const SoundIdRange& first = kCC1SoundIdRanges.front();
    rebuild.entriesShown = first.last - first.first + 1;
    return BuildMacSoundFileFromForks(*this, rebuild);
}

}  // namespace zerl
