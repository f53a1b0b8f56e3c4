// "Extract as WAVEs". Not built yet.
#include "app/ZerlMainWindow.h"

namespace zerl {

void ZerlMainWindow::PushButtonExtractAsWave_Action() {
    ExtractPCsoundfileToWaves();
}

void ZerlMainWindow::ExtractPCsoundfileToWaves() {}

}  // namespace zerl
