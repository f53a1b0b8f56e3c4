// Start-up, the event loop and the end of the run.
#include <QApplication>
#include <QWidget>

#include "app/App.h"
#include "app/FileTypes.h"
#include "app/MainWindowLayout.h"
#include "app/MyMenubar.h"
#include "app/ZerlMainWindow.h"
#include "runtime/gui/Runtime.h"

namespace zerl {
namespace {

void AddApplicationMenuHandlers(App& app) {
    app.AddMenuHandler("MenuPlaySys7sound", [&app] { return app.MenuPlaySys7sound_Action(); });
    app.AddMenuHandler("MenuPlayWaveSound", [&app] { return app.MenuPlayWaveSound_Action(); });
    app.AddMenuHandler("AppleAboutmyZerl", [&app] { return app.AppleAboutmyZerl_Action(); });
}

int RunProgram() {
    FileTypes::Initialize();
    App app;
    app.SetMenuBar(myMenubar::Instance());
    AddApplicationMenuHandlers(app);
    ZerlMainWindow::Instance();
    const int status = app.Run();
    // Windows go before the application object whose state they use.
    while (!rt::Window::OpenWindows().empty())
        delete rt::Window::OpenWindows().front()->HostWidget();
    return status;
}

}  // namespace
}  // namespace zerl

int main(int argc, char** argv) {
    rt::RuntimeInit(argc, argv);
    const int status = zerl::RunProgram();
    zerl::ReleaseLogoPicture();
    zerl::FileTypes::Release();
    zerl::myMenubar::Release();
    return status;
}
