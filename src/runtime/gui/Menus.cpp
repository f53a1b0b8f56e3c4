/*
 * Builds and searches the menu tree; each item owns its children through unique_ptr, and
 * PlatformShortcut rewrites a leading "Cmd+" for Qt.
 */
#include "runtime/gui/Menus.h"

namespace rt {

void MenuItem::Append(std::unique_ptr<MenuItem> child) {
    children_.push_back(std::move(child));
}

MenuItem* MenuItem::Child(std::string_view name) const {
    for (const auto& child : children_) {
        if (child->Name == name) return child.get();
    }
    return nullptr;
}

// Depth first: a child's whole subtree is searched before its later siblings, so the first match
// in that order is returned.
MenuItem* MenuItem::Lookup(std::string_view name) const {
    for (const auto& child : children_) {
        if (child->Name == name) return child.get();
        if (MenuItem* found = child->Lookup(name)) return found;
    }
    return nullptr;
}

std::string PlatformShortcut(std::string_view shortcut) {
    std::string result(shortcut);
    // Replacing the three characters of "Cmd" keeps the "+": "Cmd+Q" becomes "Ctrl+Q"; only that
    // exact leading spelling is changed.
    if (result.starts_with("Cmd+")) result.replace(0, 3, "Ctrl");
    return result;
}

}  // namespace rt
