#pragma once

#include <QJsonObject>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/gui/Controls.h"
#include "runtime/gui/Menus.h"

class QWidget;

namespace rt {

class HostWindow;

// A document window whose controls are created from layout records and found by name.
// Create a window with Window::Open<T>(); it lives until it is closed, and is then deleted.
class Window {
  public:
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Makes a window of class T, runs Layout, CreateControls and AddMenuHandlers, shows it
    // and then raises its Open event.
    template <class T>
    static T* Open() {
        auto* window = new T();
        window->Construct();
        return window;
    }
    // The open window of that class, or nullptr.
    template <class T>
    static T* FindOpen() {
        for (Window* window : OpenWindows()) {
            if (auto* found = dynamic_cast<T*>(window)) return found;
        }
        return nullptr;
    }
    static const std::vector<Window*>& OpenWindows();
    // The open, visible window that was last shown or activated: the one in front of the
    // program's windows. nullptr when none is.
    static Window* Frontmost();

    const std::string& ClassName() const { return className_; }
    std::string Title() const { return title_; }
    void SetTitle(std::string_view title);
    // The window's inner size, where its controls are.
    int Width() const;
    int Height() const;
    void SetSize(int width, int height);
    void SetMinimumSize(int width, int height);
    void SetMaximumSize(int width, int height);
    bool Visible() const;
    void Show();
    // Closes the window as the close box does: raises the Close event and deletes the window.
    // Asked for by an event handler, it happens once that handler is done (the close box
    // itself waits while a handler runs).
    void Close();

    RectControl* AddControl(const ControlRecord& record);
    RectControl* ControlByName(std::string_view name) const;
    template <class T>
    T* Control(std::string_view name) const {
        return dynamic_cast<T*>(ControlByName(name));
    }
    const std::vector<std::unique_ptr<RectControl>>& Controls() const { return controls_; }
    // The tab panel whose pages show the controls, if any.
    TabPanel* PagePanel() const { return pagePanel_; }
    void ShowPage(int tabPanelIndex);
    // Gives the focus to the page's first control that takes it from Tab, else to the tabs.
    void FocusPage(int tabPanelIndex);

    MenuBar* GetMenuBar() const { return menuBar_; }
    void SetMenuBar(MenuBar* menuBar);
    void AddMenuHandler(std::string_view itemName, std::function<bool()> handler);
    bool HasMenuHandler(std::string_view itemName) const;
    // Runs the enabling of every menu item: defaults, then the application's and this
    // window's EnableMenuItems events; then shows the result in the menus.
    void UpdateMenus();
    // As the user's choice of the item: false when it is disabled (nothing runs then).
    bool ChooseMenuItem(MenuItem& item);

    void Describe(QJsonObject& out) const;
    QWidget* HostWidget() const;
    QWidget* ContentWidget() const { return content_; }

  protected:
    explicit Window(std::string className);
    virtual void Layout() {}
    virtual void CreateControls() {}
    virtual void AddMenuHandlers() {}
    virtual void OnOpen() {}
    virtual void OnClose() {}
    virtual void OnResized() {}
    virtual void OnEnableMenuItems() {}

  private:
    friend class HostWindow;
    void Construct();
    void BuildQtMenus();
    void HandleCloseBox();
    void HandleResize();
    void BroughtToFront();
    // Tab visits the controls in reading order, page by page (hidden ones it passes by).
    void OrderTabStops();
    // Texts keep clear of the controls that reach into their boxes, wherever those stand.
    void PlaceTexts();
    // The control that has the window's keyboard focus, or holds the widget that has it.
    RectControl* FocusedControl() const;

    std::string className_;
    std::string title_;
    HostWindow* host_;
    QWidget* content_;
    std::vector<std::unique_ptr<RectControl>> controls_;
    std::vector<RectControl*> tabStops_;  // in the order Tab visits them
    std::map<std::string, RectControl*, std::less<>> controlsByName_;
    TabPanel* pagePanel_ = nullptr;
    MenuBar* menuBar_ = nullptr;
    std::map<std::string, std::function<bool()>, std::less<>> menuHandlers_;
    bool constructed_ = false;
    // The inner size the last Resized event was raised for (or the opening size).
    int shownWidth_ = 0;
    int shownHeight_ = 0;
    bool closing_ = false;
    bool closeAsked_ = false;  // by a handler, see Close()
    // When the window last came to the front; higher is later.
    unsigned long long frontOrder_ = 0;
};

}  // namespace rt
