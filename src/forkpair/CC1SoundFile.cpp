// "Open CC1...": Close Combat 1's 'CC Sounds' as fork #1. Not built yet.
#include "app/ZerlMainWindow.h"

namespace zerl {

void ZerlMainWindow::PushButtonCC1Open_Action() {}

}  // namespace zerl
