#pragma once

#include "models/Signal.h"

#include <memory>
#include <string>
#include <vector>

namespace tunedeck {

// One entry of a menu: a sub-menu, a command or a separator. Items of a control array share a name and
// differ by index (itemsort 0 to 6); other items have index -1.
class MenuItem {
public:
    std::string name;
    int index = -1;
    std::string caption;  // with '&' before the access key; "-" for a separator
    std::string shortcut; // portable text such as "Ctrl+X", empty for none
    // A key the panes handle themselves, shown beside the caption but never bound (portable text).
    std::string keyHint;

    bool isSeparator() const { return caption == "-"; }
    bool visible() const { return visible_; }
    bool enabled() const { return enabled_; }
    MenuItem* parent() const { return parent_; }
    const std::vector<std::unique_ptr<MenuItem>>& children() const { return children_; }

private:
    friend class Menu;
    bool visible_ = true;
    bool enabled_ = true;
    MenuItem* parent_ = nullptr;
    std::vector<std::unique_ptr<MenuItem>> children_;
};

// The menu tree of the main window: the bar's menus and the hidden pop-up, with their item states.
class Menu {
public:
    Menu();

    MenuItem& root() { return root_; }
    const MenuItem& root() const { return root_; }

    MenuItem* add(MenuItem* parent, std::string name, std::string caption, std::string shortcut = {},
                  int index = -1);
    MenuItem* find(const std::string& name, int index = -1) const;
    // Finds the item or throws std::out_of_range: for names the program itself defines.
    MenuItem& item(const std::string& name, int index = -1) const;

    void setVisible(MenuItem& item, bool visible);
    void setEnabled(MenuItem& item, bool enabled);
    void setCaption(MenuItem& item, std::string caption);
    void setVisible(const std::string& name, bool visible) { setVisible(item(name), visible); }
    void setEnabled(const std::string& name, bool enabled) { setEnabled(item(name), enabled); }

    Signal<MenuItem*> itemChanged;

private:
    MenuItem root_;
};

} // namespace tunedeck
