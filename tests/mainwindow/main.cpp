#include <gtest/gtest.h>

#include <QApplication>

#include "app/FileTypes.h"
#include "app/MainWindowLayout.h"
#include "app/MyMenubar.h"
#include "runtime/gui/Runtime.h"

// The program's start-up up to its main window, which each test opens for itself.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    rt::RuntimeInit(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    zerl::FileTypes::Initialize();
    zerl::myMenubar::Instance();
    ::testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();
    zerl::ReleaseLogoPicture();
    zerl::FileTypes::Release();
    zerl::myMenubar::Release();
    return status;
}
