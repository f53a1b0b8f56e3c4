// "Create new 'CC Sounds'...": a Mac sound file from the fork pair. Not built yet.
#include "app/ZerlMainWindow.h"

namespace zerl {

void ZerlMainWindow::PushButtonBuild_Action() {}

std::int32_t ZerlMainWindow::TranslateResourceForksToCC2Sound(
    const std::shared_ptr<rt::ResourceFork>&, const std::shared_ptr<rt::ResourceFork>&) {
    return 0;
}

}  // namespace zerl
