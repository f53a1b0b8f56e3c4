#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "runtime/gui/Menus.h"

namespace rt {

// The one application object. The runtime (QApplication) must exist before it: see
// RuntimeInit in Runtime.h.
class Application {
  public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    static Application* Instance();

    MenuBar* GetMenuBar() const { return menuBar_; }
    void SetMenuBar(MenuBar* menuBar) { menuBar_ = menuBar; }
    void AddMenuHandler(std::string_view itemName, std::function<bool()> handler);
    // Runs the handler bound to the item name; false when there is none.
    bool RunMenuHandler(std::string_view itemName);
    bool HasMenuHandler(std::string_view itemName) const;

    virtual void OnEnableMenuItems() {}
    // What a scripted run's dump shows of the program's own state.
    virtual QJsonObject ScriptState() const { return {}; }
    virtual QJsonArray ScriptFileTypes() const { return {}; }

    // Runs the event loop until Quit(); returns the exit status.
    int Run();
    void Quit(int status = 0);
    bool Quitting() const { return quitting_; }

  private:
    MenuBar* menuBar_ = nullptr;
    bool quitting_ = false;
    std::map<std::string, std::function<bool()>, std::less<>> menuHandlers_;
};

}  // namespace rt
