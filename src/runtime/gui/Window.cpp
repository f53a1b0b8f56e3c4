/*
 * Binds each Window to a Qt main window (HostWindow) that owns it, deletes it when the Qt window
 * goes, and passes close, activation and resize on to it. A registry lists each window from the
 * start of Construct until its close box is handled. Frontmost chooses among those windows by a
 * counter that rises with each show or activation. Construct must run once, after the subclass
 * exists: it registers, builds and shows the window and only then raises Open. Event code runs
 * through RunHandler, and a Close asked for during a handler is queued and carried out by an
 * after-handler hook.
 */
#include "runtime/gui/Window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QJsonArray>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QResizeEvent>
#include <QShortcut>
#include <algorithm>
#include <tuple>
#include <utility>

#include "runtime/gui/Application.h"
#include "runtime/gui/QtText.h"
#include "runtime/gui/Runtime.h"

namespace rt {

namespace {
// A function-local static, so the list exists whenever it is first used. HandleCloseBox and the
// destructor remove windows from it.
std::vector<Window*>& Registry() {
    static std::vector<Window*> windows;
    return windows;
}

// Windows whose close a handler asked for, closed when the handler is done.
std::vector<Window*>& ClosesAsked() {
    static std::vector<Window*> windows;
    return windows;
}

// The standard edit items work on the edit field that has the keyboard focus.
QLineEdit* FocusedEditField() {
    // This is nullptr when there is no focus widget or when the focus widget is not a QLineEdit.
    return qobject_cast<QLineEdit*>(QApplication::focusWidget());
}

bool IsStandardEditItem(std::string_view name) {
    return name == "EditUndo" || name == "EditCut" || name == "EditCopy" || name == "EditPaste" ||
           name == "EditClear";
}

// Each name matches at most one branch, so exactly one edit action runs for a standard name and
// none runs for any other name.
void RunStandardEditItem(std::string_view name, QLineEdit& field) {
    if (name == "EditUndo") field.undo();
    if (name == "EditCut") field.cut();
    if (name == "EditCopy") field.copy();
    if (name == "EditPaste") field.paste();
    if (name == "EditClear") field.del();
}
}  // namespace

// The Qt window that carries a Window: it owns it and passes on the close box and resizing.
class HostWindow : public QMainWindow {
  public:
    explicit HostWindow(Window* window) : window_(window) {
        // Qt's own delete on close is off because HandleCloseBox schedules deletion with
        // deleteLater, after the Close event has run.
        setAttribute(Qt::WA_DeleteOnClose, false);
        // Ctrl+Tab and Ctrl+Shift+Tab move the focus as Tab and Shift+Tab do, also from a
        // control that would take the key itself.
        const std::pair<QKeyCombination, bool> focusKeys[] = {
            {Qt::CTRL | Qt::Key_Tab, true},
            {Qt::CTRL | Qt::SHIFT | Qt::Key_Tab, false},
            {Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab, false},
        };
        // Backtab is listed because Shift+Tab may arrive as Key_Backtab. A next of true moves
        // forward and false moves back.
        for (const auto& [keys, next] : focusKeys) {
            auto* shortcut = new QShortcut(QKeySequence(keys), this);
            QObject::connect(shortcut, &QShortcut::activated, this,
                             [this, next = next] { focusNextPrevChild(next); });
        }
    }
    // Deleting the Qt window deletes its Window, and that Window's destructor then takes it out of
    // both lists.
    ~HostWindow() override { delete window_; }

    // Maps each non-separator item on the first two menu levels to its action. BuildQtMenus fills
    // it, and UpdateMenus copies each item's Enabled into its action.
    std::map<const MenuItem*, QAction*> actions;

  protected:
    void closeEvent(QCloseEvent* event) override {
        // An operation still at work uses this window's controls: the close box waits for it.
        // A close the program asked for goes ahead (see Window::Close).
        if (HandlerRunning() && !window_->closeAsked_) {
            // The window stays open, and a later click on the close box tries again.
            event->ignore();
            return;
        }
        event->accept();
        // HandleCloseBox raises Close and schedules deletion, and it ignores any repeat through
        // closing_.
        window_->HandleCloseBox();
    }
    bool event(QEvent* event) override {
        // Both user activation and Show stamp frontOrder_, so Frontmost follows the most recent of
        // either.
        if (event->type() == QEvent::WindowActivate) window_->BroughtToFront();
        return QMainWindow::event(event);
    }
    void resizeEvent(QResizeEvent* event) override {
        QMainWindow::resizeEvent(event);
        window_->HandleResize();
    }

  private:
    Window* window_;
};

// Registration and building wait for Construct, since virtual calls made from this constructor
// would not reach the subclass.
Window::Window(std::string className) : className_(std::move(className)) {
    host_ = new HostWindow(this);
    content_ = new QWidget();
    host_->setCentralWidget(content_);
}

Window::~Window() {
    std::erase(Registry(), this);
    std::erase(ClosesAsked(), this);
}

const std::vector<Window*>& Window::OpenWindows() {
    return Registry();
}

Window* Window::Frontmost() {
    Window* front = nullptr;
    for (Window* window : Registry()) {
        // Hidden windows and a window whose close is being handled never count. Stamps are unique,
        // so there are no ties.
        if (!window->Visible() || window->closing_) continue;
        if (!front || window->frontOrder_ > front->frontOrder_) front = window;
    }
    return front;
}

void Window::BroughtToFront() {
    // One counter is shared by every window. For example, window A is shown (stamp 3) and then B
    // is activated (stamp 4), so B is frontmost until A is activated again (stamp 5).
    static unsigned long long order = 0;
    frontOrder_ = ++order;
}

void Window::Construct() {
    Registry().push_back(this);
    Layout();
    CreateControls();
    AddMenuHandlers();
    PlaceTexts();
    OrderTabStops();
    // Value() is zero-based and tabPanelIndex is one-based, so a Value() of 0 shows the controls
    // of page 1.
    if (pagePanel_) ShowPage(pagePanel_->Value() + 1);
    Show();
    // Opening is no resizing: the layout's sizes stand until the user changes the window.
    shownWidth_ = Width();
    shownHeight_ = Height();
    // This is set only after the sizes are recorded, so resize events during showing raise no
    // Resized.
    constructed_ = true;
    RunHandler([this] { OnOpen(); });
}

void Window::SetTitle(std::string_view title) {
    title_ = std::string(title);
    host_->setWindowTitle(Q(title));
}

int Window::Width() const {
    return content_->width();
}
int Window::Height() const {
    return content_->height();
}

void Window::SetSize(int width, int height) {
    // The host also holds the menu bar. For a 400x300 content with a 24-pixel bar, the host
    // becomes 400x324.
    const int menuHeight = host_->menuWidget() ? host_->menuWidget()->sizeHint().height() : 0;
    content_->resize(width, height);
    host_->resize(width, height + menuHeight);
}

void Window::SetMinimumSize(int width, int height) {
    content_->setMinimumSize(width, height);
}
void Window::SetMaximumSize(int width, int height) {
    content_->setMaximumSize(width, height);
}

bool Window::Visible() const {
    return host_->isVisible();
}

void Window::Show() {
    BroughtToFront();
    host_->show();
    host_->raise();
    host_->activateWindow();
}

void Window::Close() {
    // Outside a handler the close happens at once through closeEvent, which passes it on to
    // HandleCloseBox.
    if (!HandlerRunning()) {
        host_->close();
        return;
    }
    // Asked by a handler (a dialog's Cancel button, say): the window goes once the handler is
    // done, so that no handler finds its controls gone.
    if (closeAsked_) return;
    closeAsked_ = true;
    ClosesAsked().push_back(this);
    // The hook is added the first time any window defers a close. std::exchange empties the list
    // before walking it, so closes that queue new requests do not alter the loop.
    static const bool hooked = [] {
        AddAfterHandlerHook([] {
            const std::vector<Window*> asked = std::exchange(ClosesAsked(), {});
            for (Window* window : asked) window->host_->close();
        });
        return true;
    }();
    (void)hooked;
}

QWidget* Window::HostWidget() const {
    return host_;
}

void Window::HandleCloseBox() {
    // A second close event for this window, whether from the user or from a deferred close, does
    // nothing.
    if (closing_) return;
    closing_ = true;
    RunHandler([this] { OnClose(); });
    // Forgotten at once, so the next accessor call makes a new window.
    std::erase(Registry(), this);
    // deleteLater is used instead of delete because the close event is still on the stack.
    host_->deleteLater();
}

void Window::HandleResize() {
    if (!constructed_ || closing_) return;
    // Only a real change of inner size raises Resized. A window shown at 400x300 and then resized
    // back to 400x300 raises none.
    if (Width() == shownWidth_ && Height() == shownHeight_) return;
    shownWidth_ = Width();
    shownHeight_ = Height();
    RunHandler([this] { OnResized(); });
    PlaceTexts();
}

RectControl* Window::AddControl(const ControlRecord& record) {
    auto control = MakeControl(*this, record);
    RectControl* added = control.get();
    controls_.push_back(std::move(control));
    controlsByName_[record.name] = added;
    // Only the first TabPanel added becomes the page panel. It is lowered so the controls on its
    // pages draw above it.
    if (auto* panel = dynamic_cast<TabPanel*>(added); panel && !pagePanel_) {
        pagePanel_ = panel;
        panel->Widget()->lower();
    }
    // A control added later is shown only if it sits on the current page. Index 0 means no page,
    // and such a control is left as it is.
    if (constructed_ && pagePanel_ && record.tabPanelIndex > 0) {
        added->SetPageShown(record.tabPanelIndex == pagePanel_->Value() + 1);
    }
    // During Construct these steps run once at its end instead of once per control.
    if (constructed_) {
        PlaceTexts();
        OrderTabStops();
    }
    return added;
}

void Window::PlaceTexts() {
    for (const auto& control : controls_) {
        if (dynamic_cast<StaticText*>(control.get())) control->Place();
    }
}

void Window::OrderTabStops() {
    tabStops_.clear();
    for (const auto& control : controls_) tabStops_.push_back(control.get());
    // The sort is by page, then top, then left, so page-0 controls come first. Being stable, it
    // keeps creation order among exact ties.
    std::stable_sort(tabStops_.begin(), tabStops_.end(),
                     [](const RectControl* a, const RectControl* b) {
                         return std::tuple(a->TabPanelIndex(), a->Top(), a->Left()) <
                                std::tuple(b->TabPanelIndex(), b->Top(), b->Left());
                     });
    QWidget* previous = nullptr;
    for (const RectControl* control : tabStops_) {
        QWidget* widget = control->Widget();
        // The Tab check is made on the focus proxy when there is one. Widgets that refuse Tab are
        // left out of the chain.
        const QWidget* taker = widget->focusProxy() ? widget->focusProxy() : widget;
        if (!(taker->focusPolicy() & Qt::TabFocus)) continue;
        if (previous) QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
}

RectControl* Window::FocusedControl() const {
    const QWidget* focus = host_->focusWidget();
    if (!focus) return nullptr;
    for (const auto& control : controls_) {
        // The focus may be on a child of a control's widget, so ancestry counts as well as
        // identity.
        if (control->Widget() == focus || control->Widget()->isAncestorOf(focus))
            return control.get();
    }
    return nullptr;
}

void Window::FocusPage(int tabPanelIndex) {
    for (const RectControl* control : tabStops_) {
        QWidget* widget = control->Widget();
        // The first control in tab order that is on the page, visible within the content, enabled
        // and takes Tab gets the focus.
        if (control->TabPanelIndex() == tabPanelIndex && widget->isVisibleTo(content_) &&
            widget->isEnabled() && widget->focusPolicy() & Qt::TabFocus) {
            widget->setFocus();
            return;
        }
    }
    if (pagePanel_) pagePanel_->Widget()->setFocus();
}

RectControl* Window::ControlByName(std::string_view name) const {
    const auto found = controlsByName_.find(name);
    return found == controlsByName_.end() ? nullptr : found->second;
}

void Window::ShowPage(int tabPanelIndex) {
    // The focus goes with the page it was on, to the page shown; the new page shows first, so
    // that hiding the old one finds the focus gone already.
    const RectControl* focused = FocusedControl();
    // Focus on a page-0 control, or already on the target page, stays where it is.
    const bool focusLeaves =
        focused && focused->TabPanelIndex() > 0 && focused->TabPanelIndex() != tabPanelIndex;
    for (const auto& control : controls_) {
        if (control->TabPanelIndex() == tabPanelIndex) control->SetPageShown(true);
    }
    if (focusLeaves) FocusPage(tabPanelIndex);
    for (const auto& control : controls_) {
        if (control->TabPanelIndex() > 0 && control->TabPanelIndex() != tabPanelIndex)
            control->SetPageShown(false);
    }
    // Menus are recomputed after a page change, but not while Construct is still running.
    if (constructed_) UpdateMenus();
}

void Window::SetMenuBar(MenuBar* menuBar) {
    menuBar_ = menuBar;
    BuildQtMenus();
}

void Window::BuildQtMenus() {
    // A fresh bar replaces the old one, which setMenuBar deletes. The map is cleared first so no
    // entry points to an action of the replaced bar.
    auto* bar = new QMenuBar();
    host_->setMenuBar(bar);
    auto* host = static_cast<HostWindow*>(host_);
    host->actions.clear();
    if (!menuBar_) return;
    for (const auto& menuItem : menuBar_->Children()) {
        QMenu* menu = bar->addMenu(Q(menuItem->Text));
        menu->setObjectName(Q(menuItem->Name));
        QObject::connect(menu, &QMenu::aboutToShow, [this] { UpdateMenus(); });
        for (const auto& child : menuItem->Children()) {
            if (child->IsSeparator()) {
                menu->addSeparator();
                continue;
            }
            QAction* action = menu->addAction(Q(child->Text));
            action->setObjectName(Q(child->Name));
            if (!child->KeyboardShortcut.empty()) {
                action->setShortcut(QKeySequence(Q(PlatformShortcut(child->KeyboardShortcut))));
            }
            // These roles let Qt move the items into the application menu on macOS.
            if (child->Kind() == MenuItemKind::Apple) action->setMenuRole(QAction::AboutRole);
            if (child->Kind() == MenuItemKind::Quit) action->setMenuRole(QAction::QuitRole);
            MenuItem* item = child.get();
            // Triggering goes through ChooseMenuItem, so a disabled item does nothing even when
            // its shortcut fires.
            QObject::connect(action, &QAction::triggered, [this, item] { ChooseMenuItem(*item); });
            host->actions[item] = action;
        }
    }
}

void Window::AddMenuHandler(std::string_view itemName, std::function<bool()> handler) {
    menuHandlers_[std::string(itemName)] = std::move(handler);
}

bool Window::HasMenuHandler(std::string_view itemName) const {
    return menuHandlers_.contains(itemName);
}

void Window::UpdateMenus() {
    if (!menuBar_) return;
    Application* application = Application::Instance();
    QLineEdit* field = FocusedEditField();
    // Defaults: an item is enabled when something answers it.
    std::function<void(MenuItem&)> reset = [&](MenuItem& item) {
        for (const auto& child : item.Children()) {
            // Items without AutoEnable keep their Enabled value, and their submenus are not
            // visited.
            if (!child->AutoEnable) continue;
            if (!child->Children().empty()) {
                child->Enabled = true;
                reset(*child);
            } else if (child->IsSeparator()) {
                child->Enabled = false;
            } else {
                // Quit is always enabled. The standard edit items are enabled only while an edit
                // field has the focus, unless a handler answers them.
                child->Enabled = child->Kind() == MenuItemKind::Quit ||
                                 HasMenuHandler(child->Name) ||
                                 (application && application->HasMenuHandler(child->Name)) ||
                                 (field && IsStandardEditItem(child->Name));
            }
        }
    };
    reset(*menuBar_);
    // The application's event runs first, so the window's event has the last word on enabling.
    if (application) application->OnEnableMenuItems();
    OnEnableMenuItems();
    for (const auto& [item, action] : static_cast<HostWindow*>(host_)->actions) {
        action->setEnabled(item->Enabled);
    }
}

bool Window::ChooseMenuItem(MenuItem& item) {
    UpdateMenus();
    // Enabling is recomputed just before this check, so a stale action state cannot let a disabled
    // item run.
    if (!item.Enabled) return false;
    if (item.Kind() == MenuItemKind::Quit) {
        if (Application* application = Application::Instance()) application->Quit();
        return true;
    }
    const std::string name = item.Name;
    // The lookup order is the window's handler, then the application's, then the standard edit
    // action. An enabled item that matches none of these still returns true.
    if (const auto handler = menuHandlers_.find(name); handler != menuHandlers_.end()) {
        const auto run = handler->second;
        RunHandler([run] { run(); });
    } else if (Application* application = Application::Instance();
               application && application->HasMenuHandler(name)) {
        RunHandler([application, name] { application->RunMenuHandler(name); });
    } else if (QLineEdit* field = FocusedEditField(); field && IsStandardEditItem(name)) {
        RunStandardEditItem(name, *field);
    }
    return true;
}

void Window::Describe(QJsonObject& out) const {
    out["name"] = Q(className_);
    out["title"] = Q(title_);
    out["width"] = Width();
    out["height"] = Height();
    out["visible"] = Visible();
    QJsonArray controls;
    // Controls are described in creation order, and each control fills its own object.
    for (const auto& control : controls_) {
        QJsonObject described;
        control->Describe(described);
        controls.append(described);
    }
    out["controls"] = controls;
}

}  // namespace rt
