#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

enum class MenuItemKind {
    Normal,
    Quit,   // chosen, it quits the application
    Apple,  // the application's About item
};

// A menu, a menu item or the menu bar (the root). "-" as text makes a separator.
class MenuItem {
  public:
    explicit MenuItem(MenuItemKind kind = MenuItemKind::Normal) : kind_(kind) {}
    virtual ~MenuItem() = default;

    MenuItemKind Kind() const { return kind_; }
    std::string Name;
    std::string Text;
    // "Cmd+Q" style; Cmd is Ctrl on this platform. Empty: no shortcut.
    std::string KeyboardShortcut;
    bool AutoEnable = true;
    bool Enabled = true;

    bool IsSeparator() const { return Text == "-"; }
    void Append(std::unique_ptr<MenuItem> child);
    // The direct child of that name, or nullptr.
    MenuItem* Child(std::string_view name) const;
    // The item of that name anywhere below this one, or nullptr.
    MenuItem* Lookup(std::string_view name) const;
    const std::vector<std::unique_ptr<MenuItem>>& Children() const { return children_; }

  private:
    MenuItemKind kind_;
    std::vector<std::unique_ptr<MenuItem>> children_;
};

class MenuBar : public MenuItem {};

// The portable form of a shortcut for Qt ("Cmd+Q" gives "Ctrl+Q").
std::string PlatformShortcut(std::string_view shortcut);

}  // namespace rt
