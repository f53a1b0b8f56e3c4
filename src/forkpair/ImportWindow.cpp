// The "Import single sound" dialog. Not built yet.
#include "app/ZerlMainWindow.h"

namespace zerl {

void ZerlMainWindow::PushButtonImport_Action() {}

}  // namespace zerl
