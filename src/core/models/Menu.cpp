/*
 * Builds a tree of owned menu items under a fixed root and changes their state through setters.
 * Items enter through add, which sends no notice, and lookups walk the tree by name and index.
 * Each setter compares first and fires itemChanged only after storing a different value, so a
 * listener reads the new state.
 */
#include "models/Menu.h"

#include <stdexcept>

namespace tunedeck {

namespace {

// Searches depth first, so among items with the same name and index the earlier branch wins, even
// if its match lies deeper. The parent itself is not tested, so the root is never found.
MenuItem* findIn(const MenuItem& parent, const std::string& name, int index) {
    for (const auto& child : parent.children()) {
        if (child->name == name && child->index == index)
            return child.get();
        if (MenuItem* found = findIn(*child, name, index))
            return found;
    }
    return nullptr;
}

} // namespace

Menu::Menu() {
    root_.name = "menubar";
}

MenuItem* Menu::add(MenuItem* parent, std::string name, std::string caption, std::string shortcut,
                    int index) {
    MenuItem* owner = parent ? parent : &root_;
    auto item = std::make_unique<MenuItem>();
    item->name = std::move(name);
    item->caption = std::move(caption);
    item->shortcut = std::move(shortcut);
    item->index = index;
    item->parent_ = owner;
    owner->children_.push_back(std::move(item));
    // The local item is empty after the move, so the pointer comes from the list.
    return owner->children_.back().get();
}

MenuItem* Menu::find(const std::string& name, int index) const {
    return findIn(root_, name, index);
}

MenuItem& Menu::item(const std::string& name, int index) const {
    MenuItem* found = find(name, index);
    if (!found)
        throw std::out_of_range("no menu item " + name);
    return *found;
}

void Menu::setVisible(MenuItem& item, bool visible) {
    if (item.visible_ == visible)
        return;
    item.visible_ = visible;
    itemChanged(&item);
}

void Menu::setEnabled(MenuItem& item, bool enabled) {
    if (item.enabled_ == enabled)
        return;
    item.enabled_ = enabled;
    itemChanged(&item);
}

void Menu::setCaption(MenuItem& item, std::string caption) {
    if (item.caption == caption)
        return;
    item.caption = std::move(caption);
    itemChanged(&item);
}

} // namespace tunedeck
