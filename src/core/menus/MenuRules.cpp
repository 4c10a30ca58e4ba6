#include "Form1.h"
#include "catalogue/NodeKinds.h"

#include "editing/EditingCommon.h"

#include <array>
#include <string_view>
#include <utility>

namespace tunedeck {

namespace {

// What a pop-up item shows in one context.
enum class Show {
    On,         // visible and enabled
    Off,        // visible and disabled
    Hidden,     // not shown
    IfPastable, // visible and enabled while a paste can go into the shown playlist, hidden otherwise
    WithPaste,  // visible exactly when "&Paste" is (the separator above the edit items)
};

enum Context { S1, S0, P1, G1, P0, G0, TP, TG, kContexts };

struct PopupRow {
    const char* name;
    std::array<Show, kContexts> show;
};

constexpr Show O = Show::On, F = Show::Off, H = Show::Hidden, I = Show::IfPastable, W = Show::WithPaste;

// Contexts: songview with its current row selected (S1) or not (S0); songview2 showing a playlist (P)
// or a group (G), with its current row selected (1) or not (0); the tree on a playlist (TP) or a folder
// node (TG). "&Paste" in P0 is worked out apart, since it also asks for a selected tree node.
constexpr std::array<PopupRow, 15> kPopup{{
    //                     S1 S0 P1 G1 P0 G0 TP TG
    {"itemopen", {O, F, O, O, F, F, O, O}},
    {"itemrandom", {O, F, O, O, F, F, O, O}},
    {"itemplaylist", {O, F, O, O, F, F, O, O}},
    {"itemedit", {H, H, H, H, H, H, O, H}},
    {"sepreload", {H, H, H, H, H, H, O, H}},
    {"itemreload", {H, H, H, H, H, H, O, H}},
    {"itemcut2", {H, H, O, H, H, H, H, H}},
    {"itemcopy2", {O, H, O, O, H, H, H, H}},
    {"itempaste2", {H, H, I, H, I, H, I, H}},
    {"sepedit", {O, H, O, O, W, H, W, H}},
    {"itemdelete", {O, F, O, F, F, F, O, F}},
    {"itemrename", {O, F, O, O, F, F, O, F}},
    {"sep4", {H, O, H, H, O, O, H, H}},
    {"menuarrange", {H, O, H, H, O, O, H, H}},
    {"itemproperties", {O, O, O, O, O, O, O, F}},
}};

// Only a personal playlist's pop-up shows these, and only while it is open.
void hidePlaylistOnlyItems(Menu& menu) {
    for (const char* name : {"itemedit", "sepreload", "itemreload"})
        menu.setVisible(name, false);
}

bool currentSelected(const ListView& list) {
    return list.current() && list.current()->selected();
}

// Paste inserts by display position, which is playlist position only while the shown playlist is
// arranged by "#" ascending; Paste is not offered otherwise, here or in the Edit menu.
bool pastable(const Clipboard& clipboard, const ListView& shown) {
    return clipboard.full && editing::arrangedByOrder(shown);
}

// Sets every item the pop-up table lists for the context.
void setUpPopup(Menu& menu, Context context, const Clipboard& clipboard, const ListView& songview2,
                const TreeView& tree) {
    for (const PopupRow& row : kPopup) {
        Show show = row.show[context];
        if (context == P0 && std::string_view(row.name) == "itempaste2")
            show = pastable(clipboard, songview2) && tree.selectedItem() ? Show::On : Show::Hidden;
        if (show == Show::WithPaste)
            show = menu.item("itempaste2").visible() ? Show::On : Show::Hidden;
        if (show == Show::IfPastable)
            show = pastable(clipboard, songview2) ? Show::On : Show::Hidden;
        MenuItem& item = menu.item(row.name);
        menu.setVisible(item, show != Show::Hidden);
        if (show != Show::Hidden)
            menu.setEnabled(item, show == Show::On);
    }
    menu.setVisible("sep1", true);
    menu.setVisible("sep3", true);
    const bool remove = context == P1 || context == G1 || context == P0 || context == G0;
    menu.setCaption(menu.item("itemdelete"), remove ? "&Remove" : "&Delete");
}

} // namespace

bool Form1::anySelected(const ListView& list) {
    return list.selectedCount() > 0;
}

void Form1::showEditMenu(bool visible) {
    for (const char* name : {"sepedit", "itemcut2", "itemcopy2", "itempaste2"})
        menu.setVisible(name, visible);
}

void Form1::menufile_Click() {
    const bool popup = focusControl != Pane::None && setUpPopupFor(focusControl);
    if (popup)
        hidePlaylistOnlyItems(menu);
    for (const auto& [own, from] :
         {std::pair{"fileopen", "itemopen"}, std::pair{"filedelete", "itemdelete"},
          std::pair{"filerename", "itemrename"}, std::pair{"fileproperties", "itemproperties"}}) {
        const MenuItem& source = menu.item(from);
        menu.setEnabled(own, popup && source.visible() && source.enabled());
    }
    menu.setCaption(menu.item("filedelete"), popup ? menu.item("itemdelete").caption : "&Delete");
}

void Form1::menuedit_Click() {
    if (focusControl == Pane::None)
        return;
    bool cut = false, copy = false, paste = false, lists = true;
    if (focusControl == Pane::playlistview) {
        paste = pastable(clipboard, songview2);
        lists = false;
    } else if (focusControl == Pane::songview) {
        copy = songview.current() && anySelected(songview);
    } else if (!songview2.listTag().empty()) {
        copy = songview2.current() && anySelected(songview2);
        if (showsPlaylist()) {
            cut = copy;
            paste = pastable(clipboard, songview2);
        }
    }
    menu.setEnabled("itemcut", cut);
    menu.setEnabled("itemcopy", copy);
    menu.setEnabled("itempaste", paste);
    menu.setEnabled("itemselectall", lists);
    menu.setEnabled("iteminvertselection", lists);
}

void Form1::menuview_Click() {
    menu.setEnabled("menuarrange2", focusControl != Pane::playlistview);
}

bool Form1::setUpPopupFor(Pane pane) {
    switch (pane) {
    case Pane::songview:
        setUpPopup(menu, currentSelected(songview) ? S1 : S0, clipboard, songview2, playlistview);
        return true;
    case Pane::songview2: {
        const bool selected = currentSelected(songview2);
        if (showsPlaylist())
            setUpPopup(menu, selected ? P1 : P0, clipboard, songview2, playlistview);
        else
            setUpPopup(menu, selected ? G1 : G0, clipboard, songview2, playlistview);
        return true;
    }
    case Pane::playlistview: {
        const TreeNode* node = playlistview.selectedItem();
        if (!node || node->tag == kGroupTag)
            return false;
        setUpPopup(menu, node->tag == kPersonalTag ? TP : TG, clipboard, songview2, playlistview);
        return true;
    }
    case Pane::None:
        break;
    }
    return false;
}

void Form1::songview_MouseUp(int button) {
    if (button != kRightButton)
        return;
    setUpPopupFor(Pane::songview);
    windowHost.showPopupMenu();
}

void Form1::songview2_MouseUp(int button) {
    if (button != kRightButton)
        return;
    setUpPopupFor(Pane::songview2);
    windowHost.showPopupMenu();
}

void Form1::playlistview_MouseUp(int button) {
    if (TreeNode* node = playlistview.selectedItem())
        playlistview_Expand(node);
    if (button != kRightButton)
        return;
    // Read again: opening a playlist whose file is gone may have removed the node.
    if (!setUpPopupFor(Pane::playlistview))
        return;
    windowHost.showPopupMenu();
    hidePlaylistOnlyItems(menu);
}

void Form1::menuKey_Press() {
    switch (focusControl) {
    case Pane::songview:
        songview_MouseUp(kRightButton);
        break;
    case Pane::songview2:
        songview2_MouseUp(kRightButton);
        break;
    case Pane::playlistview:
        playlistview_MouseUp(kRightButton);
        break;
    case Pane::None:
        break;
    }
}

void Form1::contextmenu_Shortcut() {
    // A pop-up item's shortcut acts as the item would in the pop-up the focused pane gives now; with no
    // pop-up there is no item to choose.
    if (setUpPopupFor(focusControl))
        hidePlaylistOnlyItems(menu);
    else
        menu.setEnabled("itemproperties", false);
}

} // namespace tunedeck
