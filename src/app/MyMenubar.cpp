/*
 * Builds the program's menu bar from two constant tables of rows, one table per top menu, through
 * the BuildMenu template. The constructor runs Untitled1 and then Untitled2, so "&Datei" stands
 * before "&Bearbeiten". Instance creates the single myMenubar lazily in a file-scope unique_ptr
 * and hands out its raw pointer. Release destroys it, so a pointer taken earlier dangles
 * afterwards, and the next Instance call builds a fresh bar.
 */
#include "app/MyMenubar.h"

#include <memory>

namespace zerl {
namespace {

// One item of a top menu. A shortcut of "" sets the item's shortcut to empty on purpose, while the
// separator rows ("-") pass nullptr and keep whatever the item starts with.
struct MenuRow {
    const char* name;
    rt::MenuItemKind kind;
    const char* text;
    const char* shortcut;  // nullptr: left at the default
};

using Kind = rt::MenuItemKind;

const MenuRow kDateiItems[] = {
    {"MenuImportIndex", Kind::Normal, "Import sound index file...", ""},
    {"UntitledMenu2", Kind::Normal, "-", nullptr},
    {"MenuPlaySys7sound", Kind::Normal, "Play Sys7 sound file...", ""},
    {"MenuPlayWaveSound", Kind::Normal, "Play WAV sound file...", ""},
    {"UntitledMenu1", Kind::Normal, "-", nullptr},
    {"FileQuit", Kind::Quit, "Beenden", "Cmd+Q"},
};

const MenuRow kBearbeitenItems[] = {
    {"EditUndo", Kind::Normal, "Undo", "Cmd+Z"},
    {"UntitledMenu0", Kind::Normal, "-", nullptr},
    {"EditCut", Kind::Normal, "Ausschneiden", "Cmd+X"},
    {"EditCopy", Kind::Normal, "Kopieren", "Cmd+C"},
    {"EditPaste", Kind::Normal, "Einfügen", "Cmd+V"},
    {"EditClear", Kind::Normal, "Löschen", ""},
    {"AppleAboutmyZerl", Kind::Apple, "About MyZerlX...", ""},
};

// Owns the single menu bar that Instance returns; it stays empty until the first Instance call and
// again after Release.
std::unique_ptr<myMenubar> implicitInstance;

// Appends the top menu under name first, because each row is then reached through bar.Child(name).
// Rows are appended in table order, which is their order in the menu.
template <std::size_t N>
void BuildMenu(rt::MenuBar& bar, const char* name, const char* text, const MenuRow (&rows)[N]) {
    auto menu = std::make_unique<rt::MenuItem>();
    menu->Name = name;
    menu->AutoEnable = true;
    menu->Text = text;
    menu->KeyboardShortcut = "";
    bar.Append(std::move(menu));
    for (const auto& row : rows) {
        auto item = std::make_unique<rt::MenuItem>(row.kind);
        item->Name = row.name;
        item->AutoEnable = true;
        item->Text = row.text;
        if (row.shortcut) item->KeyboardShortcut = row.shortcut;
        bar.Child(name)->Append(std::move(item));
    }
}

}  // namespace

myMenubar::myMenubar() {
    Untitled1();
    Untitled2();
}

void myMenubar::Untitled1() {
    BuildMenu(*this, "DateiMenu", "&Datei", kDateiItems);
}
void myMenubar::Untitled2() {
    BuildMenu(*this, "BearbeitenMenu", "&Bearbeiten", kBearbeitenItems);
}

myMenubar* myMenubar::Instance() {
    if (!implicitInstance) implicitInstance = std::make_unique<myMenubar>();
    return implicitInstance.get();
}

void myMenubar::Release() {
    implicitInstance.reset();
}

}  // namespace zerl
