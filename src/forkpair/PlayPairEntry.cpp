// "Open...", "Play" and the sound pop-up of the fork pair. Not built yet.
#include "app/ZerlMainWindow.h"

namespace zerl {

void ZerlMainWindow::PushButtonOpen_Action() {}

void ZerlMainWindow::PushButtonPlay_Action() {}

void ZerlMainWindow::PopupMenuPlay_Change() {}

}  // namespace zerl
