// "Translate": the Mac sound file into the sound fork pair. Not built yet.
#include "app/ZerlMainWindow.h"

namespace zerl {

void ZerlMainWindow::PushButtonTranslate_Action() {}

std::int32_t ZerlMainWindow::TranslateCC2SoundToResource() {
    return 0;
}

}  // namespace zerl
