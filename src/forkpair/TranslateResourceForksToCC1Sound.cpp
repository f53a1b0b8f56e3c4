// "Create CC1 'CC Sounds' CC2-like...". Not built yet.
#include "app/ZerlMainWindow.h"

namespace zerl {

void ZerlMainWindow::PushButtonCC1Create_Action() {}

std::int32_t ZerlMainWindow::TranslateResourceForksToCC1Sound(
    const std::shared_ptr<rt::ResourceFork>&) {
    return 0;
}

}  // namespace zerl
