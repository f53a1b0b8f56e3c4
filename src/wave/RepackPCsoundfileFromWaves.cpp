// "Repack from WAVEs". Not built yet.
#include "app/ZerlMainWindow.h"

namespace zerl {

void ZerlMainWindow::PushButtonRepackFromWave_Action() {
    RepackPCsoundfileFromWaves();
}

void ZerlMainWindow::RepackPCsoundfileFromWaves() {}

}  // namespace zerl
