/*
 * Sets up the main window and handles its events. Instance returns the open window or opens one.
 * Layout attaches the shared menu bar and sets the title and size limits. CreateControls adds
 * every control record and then binds button and pop-up actions to the handlers by control name.
 * Menu enabling follows the selected tab, resizing recomputes the geometry of six controls,
 * closing closes the app's two resource forks, and MakeProtocol appends a line to the protocol
 * list.
 */
#include "app/ZerlMainWindow.h"

#include "app/App.h"
#include "macpc/ByteFunctions.h"
#include "app/MainWindowLayout.h"
#include "app/MyMenubar.h"
#include "runtime/ResourceFork.h"

namespace zerl {

ZerlMainWindow::ZerlMainWindow() : rt::Window("ZerlMainWindow") {}

ZerlMainWindow* ZerlMainWindow::Instance() {
    // Reuses an open window, so repeated calls never open a second one.
    if (auto* open = rt::Window::FindOpen<ZerlMainWindow>()) return open;
    return rt::Window::Open<ZerlMainWindow>();
}

void ZerlMainWindow::Layout() {
    SetMenuBar(myMenubar::Instance());
    SetTitle("MyZerl v3.02");
    SetMinimumSize(kMainWindowMinWidth, kMainWindowMinHeight);
    SetMaximumSize(kMainWindowMaxSize, kMainWindowMaxSize);
    SetSize(kMainWindowWidth, kMainWindowHeight);
}

void ZerlMainWindow::CreateControls() {
    _CreateControls0();
}

void ZerlMainWindow::_CreateControls0() {
    // BindControlEvents finds each control by name, so it must run after all records are added.
    for (const auto& record : MainWindowControls()) AddControl(record);
    BindControlEvents();
}

void ZerlMainWindow::BindControlEvents() {
    const struct {
        const char* control;
        void (ZerlMainWindow::*handler)();
    } bindings[] = {
        {"PushButtonTranslate", &ZerlMainWindow::PushButtonTranslate_Action},
        {"PushButtonPlay", &ZerlMainWindow::PushButtonPlay_Action},
        {"PushButtonOpen", &ZerlMainWindow::PushButtonOpen_Action},
        {"PushButtonBuild", &ZerlMainWindow::PushButtonBuild_Action},
        {"PushButtonImport", &ZerlMainWindow::PushButtonImport_Action},
        {"PushButtonCC1Open", &ZerlMainWindow::PushButtonCC1Open_Action},
        {"PushButtonCC1Create", &ZerlMainWindow::PushButtonCC1Create_Action},
        {"PushButtonExtractAsWave", &ZerlMainWindow::PushButtonExtractAsWave_Action},
        {"PushButtonPCtoMAC", &ZerlMainWindow::PushButtonPCtoMAC_Action},
        {"PushButtonExtractAsMACsnd", &ZerlMainWindow::PushButtonExtractAsMACsnd_Action},
        {"PushButtonRepackFromWave", &ZerlMainWindow::PushButtonRepackFromWave_Action},
        {"PushButtonMacToPC", &ZerlMainWindow::PushButtonMacToPC_Action},
        {"PushButtonPlayWave", &ZerlMainWindow::PushButtonPlayWave_Action},
    };
    for (const auto& binding : bindings) {
        // The member pointer is copied into the lambda, because the bindings array ends with this
        // function.
        auto handler = binding.handler;
        Find<rt::PushButton>(binding.control)->SetAction([this, handler] { (this->*handler)(); });
    }
    Find<rt::PopupMenu>("PopupMenuPlay")->SetChange([this] { PopupMenuPlay_Change(); });
}

void ZerlMainWindow::AddMenuHandlers() {
    AddMenuHandler("MenuImportIndex", [this] { return _MenuImportIndex_Action(); });
    AddMenuHandler("EditCopy", [this] { return _EditCopy_Action(); });
}

void ZerlMainWindow::Event_EnableMenuItems() {
    const auto onListTab = [this] {
        const std::int32_t tab = TabPanelMain()->Value();
        // Tabs 1 and 2 are the Mac and PC sound file pages (kMacSoundFileTab, kPcSoundFileTab);
        // copying and importing names are enabled only there.
        return tab == 1 || tab == 2;
    };
    // Lookup may find no item; the item is then skipped.
    if (rt::MenuItem* item = GetMenuBar()->Lookup("EditCopy")) item->Enabled = onListTab();
    if (rt::MenuItem* item = GetMenuBar()->Lookup("MenuImportIndex")) item->Enabled = onListTab();
}

void ZerlMainWindow::Event_Resized() {
    const auto width = [this] { return Width(); };
    const auto height = [this] { return Height(); };
    auto* tabs = Find<rt::RectControl>("TabPanelMain");
    auto* macList = Find<rt::RectControl>("ListBoxMac");
    auto* pcList = Find<rt::RectControl>("ListBoxPC");
    auto* report = Find<rt::RectControl>("StaticTextPCreport");
    auto* progress = Find<rt::RectControl>("ProgressBar2");
    auto* protocol = Find<rt::RectControl>("ListBoxProtocol");
    // The left margin is reused on the right and at the bottom. For example, a width of 420 with
    // Left 10 gives a width of 400.
    tabs->SetWidth(width() - 2 * tabs->Left());
    tabs->SetHeight(height() - tabs->Top() - tabs->Left());
    macList->SetWidth(width() - 2 * macList->Left());
    macList->SetHeight(height() - macList->Top() - macList->Left());
    pcList->SetWidth(width() - 2 * pcList->Left());
    // The PC list leaves 120 pixels below itself; the report sits 10 below the list and the
    // progress bar 20 below the report.
    pcList->SetHeight(height() - pcList->Top() - 120);
    report->SetTop(pcList->Top() + pcList->Height() + 10);
    progress->SetTop(report->Top() + report->Height() + 20);
    protocol->SetWidth(width() - 2 * protocol->Left());
    protocol->SetHeight(height() - protocol->Top() - 30);
}

void ZerlMainWindow::Event_Close() {
    App& app = TheApp();
    // Either fork may be absent, so each one is closed only when it is set.
    if (app.gResFork1) app.gResFork1->Close();
    if (app.gResFork2) app.gResFork2->Close();
}

void ZerlMainWindow::MakeProtocol(std::string_view text) {
    auto* protocol = Find<rt::Listbox>("ListBoxProtocol");
    protocol->AddRow(text);
}

std::int32_t ZerlMainWindow::HiByte(std::int32_t x) {
    // The qualified name reaches the free function; unqualified, the call would find this member
    // and recurse.
    return zerl::HiByte(x);
}
std::int32_t ZerlMainWindow::HiWord(std::int32_t x) {
    return zerl::HiWord(x);
}
std::int32_t ZerlMainWindow::LoByte(std::int32_t x) {
    return zerl::LoByte(x);
}
std::int32_t ZerlMainWindow::LoWord(std::int32_t x) {
    return zerl::LoWord(x);
}

}  // namespace zerl
