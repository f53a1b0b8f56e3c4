// "Extract as MAC-snd". Not built yet.
#include "app/ZerlMainWindow.h"

namespace zerl {

void ZerlMainWindow::PushButtonExtractAsMACsnd_Action() {
    ExtractPCsoundfileToSys7sound(false);
}

void ZerlMainWindow::ExtractPCsoundfileToSys7sound(bool) {}

}  // namespace zerl
