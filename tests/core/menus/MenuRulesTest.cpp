#include "FakePlatform.h"
#include "Form1.h"

#include <array>
#include <gtest/gtest.h>

using namespace tunedeck;
using tunedeck::test::FakePlatform;

namespace {

enum class Ctx { S1, S0, P1, G1, P0, G0, TP, TG };

const char* ctxName(Ctx c) {
    static constexpr std::array<const char*, 8> names{"S1", "S0", "P1", "G1", "P0", "G0", "TP", "TG"};
    return names[static_cast<std::size_t>(c)];
}

// The pop-up's items in menu order, as the expected texts below list them.
constexpr std::array<const char*, 15> kItems{"itemopen",  "itemrandom",  "itemplaylist",  "itemedit",
                                             "sepreload", "itemreload",  "sepedit",       "itemcut2",
                                             "itemcopy2", "itempaste2",  "itemdelete",    "itemrename",
                                             "sep4",      "menuarrange", "itemproperties"};

// A main window whose panes are put into one context by hand: rows, selection, list tag and tree.
struct Window {
    FakePlatform platform;
    Form1 form{platform};
    TreeNode* groups = nullptr;
    TreeNode* custom = nullptr;
    TreeNode* party = nullptr;
    TreeNode* jazz = nullptr;

    Window() {
        for (ListView* list : {&form.songview, &form.songview2})
            for (int i = 0; i < 3; ++i) {
                SongRow* row = list->add("song" + std::to_string(i));
                list->setKey(row, "Key" + std::to_string(i));
            }
        groups = form.playlistview.add(nullptr, "group", "Groups", 2, 3);
        groups->tag = "group";
        TreeNode* level1 = form.playlistview.add(groups, "Level1", "Categories", 4, 3);
        level1->tag = "group";
        jazz = form.playlistview.add(level1, "", "Jazz", 5);
        jazz->tag = "/Jazz";
        custom = form.playlistview.add(nullptr, "custom", "Personal Playlists", 2, 3);
        custom->tag = "group";
        party = form.playlistview.add(custom, "/lists/Party.m3u", "Party", 5);
        party->tag = "custom";
        // Marked as shown already, so that opening them again does nothing.
        form.playlistview.setExpanded(jazz, true);
        form.playlistview.setExpanded(party, true);
    }

    void showPlaylist() { form.songview2.setListTag("/lists/Party.m3u"); }
    // songview2's arrangement: by "#" ascending, as a loaded playlist comes, or by Name.
    void arrange(bool byOrder) {
        form.songview2.setSorted(false);
        form.songview2.setSortKey(byOrder ? 1 : 0);
        form.songview2.setSortOrder(0);
        form.songview2.setSorted(true);
    }
    void showGroup() { form.songview2.setListTag("group"); }

    // Current row 1, selected or not (another row stays selected, so only the current row's state counts).
    void pick(ListView& list, bool selected) {
        list.setCurrent(list.at(1));
        list.setSelected(list.at(0), true);
        list.setSelected(list.at(1), selected);
    }

    // Puts the panes into the context and releases the right button over its pane.
    void rightClick(Ctx c) {
        switch (c) {
        case Ctx::S1:
        case Ctx::S0:
            form.focusControl = Pane::songview;
            pick(form.songview, c == Ctx::S1);
            form.songview_MouseUp(Form1::kRightButton);
            break;
        case Ctx::P1:
        case Ctx::P0:
        case Ctx::G1:
        case Ctx::G0:
            form.focusControl = Pane::songview2;
            // The tree's selected node is the one whose songs the list shows.
            if (c == Ctx::P1 || c == Ctx::P0) {
                showPlaylist();
                form.playlistview.select(party);
            } else {
                showGroup();
                form.playlistview.select(jazz);
            }
            pick(form.songview2, c == Ctx::P1 || c == Ctx::G1);
            form.songview2_MouseUp(Form1::kRightButton);
            break;
        case Ctx::TP:
        case Ctx::TG:
            form.focusControl = Pane::playlistview;
            // Opening the node (already shown here) leaves songview2 showing it.
            if (c == Ctx::TP)
                showPlaylist();
            else
                showGroup();
            form.playlistview.select(c == Ctx::TP ? party : jazz);
            form.playlistview_MouseUp(Form1::kRightButton);
            break;
        }
    }

    // One letter per item: O on, X visible but disabled, - hidden.
    std::string states() const {
        std::string out;
        for (const char* name : kItems) {
            const MenuItem& item = form.menu.item(name);
            out += !item.visible() ? '-' : item.enabled() ? 'O' : 'X';
        }
        return out;
    }
};

struct PopupCase {
    Ctx ctx;
    bool clipboardFull;
    const char* expected; // letters for kItems, as Window::states gives them
    const char* deleteCaption;
    bool byName = false; // songview2 arranged by Name rather than by "#"
};

void PrintTo(const PopupCase& c, std::ostream* os) {
    *os << ctxName(c.ctx) << (c.clipboardFull ? " full" : " empty") << (c.byName ? " by name" : "");
}

} // namespace

class PopupTable : public ::testing::TestWithParam<PopupCase> {};

// Each context shows, enables and captions the pop-up's items as the table gives, whatever the items'
// states were before.
TEST_P(PopupTable, SetsEveryItem) {
    const PopupCase& c = GetParam();
    for (const bool before : {true, false}) {
        Window w;
        w.form.clipboard.full = c.clipboardFull;
        w.arrange(!c.byName);
        for (const char* name : kItems) {
            w.form.menu.setVisible(name, before);
            w.form.menu.setEnabled(name, before);
        }
        w.form.menu.setVisible("sep1", false);
        w.form.menu.setVisible("sep3", false);
        std::string shown;
        w.platform.onPopup = [&] {
            shown = w.states();
            EXPECT_TRUE(w.form.menu.item("sep1").visible());
            EXPECT_TRUE(w.form.menu.item("sep3").visible());
            EXPECT_EQ(w.form.menu.item("itemdelete").caption, c.deleteCaption);
        };
        w.rightClick(c.ctx);
        EXPECT_EQ(w.platform.popups, 1);
        EXPECT_EQ(shown, c.expected) << "items set " << (before ? "on" : "off") << " before";
    }
}

//                                              open rand make edit sepr relo sepe cut copy past del ren sep4
//                                              arr prop
INSTANTIATE_TEST_SUITE_P(Contexts, PopupTable,
                         ::testing::Values(PopupCase{Ctx::S1, false, "OOO---O-O-OO--O", "&Delete"},
                                           PopupCase{Ctx::S1, true, "OOO---O-O-OO--O", "&Delete"},
                                           PopupCase{Ctx::S0, false, "XXX-------XXOOO", "&Delete"},
                                           PopupCase{Ctx::S0, true, "XXX-------XXOOO", "&Delete"},
                                           PopupCase{Ctx::P1, false, "OOO---OOO-OO--O", "&Remove"},
                                           PopupCase{Ctx::P1, true, "OOO---OOOOOO--O", "&Remove"},
                                           PopupCase{Ctx::G1, false, "OOO---O-O-XO--O", "&Remove"},
                                           PopupCase{Ctx::G1, true, "OOO---O-O-XO--O", "&Remove"},
                                           PopupCase{Ctx::P0, false, "XXX-------XXOOO", "&Remove"},
                                           PopupCase{Ctx::P0, true, "XXX---O--OXXOOO", "&Remove"},
                                           PopupCase{Ctx::G0, false, "XXX-------XXOOO", "&Remove"},
                                           PopupCase{Ctx::G0, true, "XXX-------XXOOO", "&Remove"},
                                           PopupCase{Ctx::TP, false, "OOOOOO----OO--O", "&Delete"},
                                           PopupCase{Ctx::TP, true, "OOOOOOO--OOO--O", "&Delete"},
                                           PopupCase{Ctx::TG, false, "OOO-------XX--X", "&Delete"},
                                           PopupCase{Ctx::TG, true, "OOO-------XX--X", "&Delete"},
                                           // Paste is not offered into a playlist arranged by another
                                           // column than "#".
                                           PopupCase{Ctx::P1, true, "OOO---OOO-OO--O", "&Remove", true},
                                           PopupCase{Ctx::P0, true, "XXX-------XXOOO", "&Remove", true},
                                           PopupCase{Ctx::TP, true, "OOOOOO----OO--O", "&Delete", true}),
                         [](const auto& param) {
                             return std::string(ctxName(param.param.ctx)) +
                                    (param.param.clipboardFull ? "full" : "empty") +
                                    (param.param.byName ? "ByName" : "");
                         });

// In a playlist without a selected current row, Paste also needs a selected node in the tree.
TEST(PopupMenu, PastingIntoAPlaylistWithoutSelectionNeedsATreeNode) {
    Window w;
    w.form.clipboard.full = true;
    w.form.focusControl = Pane::songview2;
    w.showPlaylist();
    w.arrange(true);
    std::string shown;
    w.platform.onPopup = [&] { shown = w.states(); };
    w.form.songview2_MouseUp(Form1::kRightButton);
    EXPECT_EQ(shown, "XXX-------XXOOO");
}

// Once the playlist pop-up has closed, its Notepad and Reload items are hidden again for every other context.
TEST(PopupMenu, PlaylistItemsAreHiddenAfterThePlaylistPopup) {
    Window w;
    w.rightClick(Ctx::TP);
    for (const char* name : {"itemedit", "sepreload", "itemreload"})
        EXPECT_FALSE(w.form.menu.item(name).visible()) << name;
    std::string shown;
    w.platform.onPopup = [&] { shown = w.states(); };
    w.rightClick(Ctx::S1);
    EXPECT_EQ(shown.substr(3, 3), "---");
}

// The pop-up's choice runs before the handler returns, while the playlist items are still shown.
TEST(PopupMenu, ChosenCommandRunsWhileThePopupIsOpen) {
    Window w;
    bool editShown = false;
    w.platform.onPopup = [&] { editShown = w.form.menu.item("itemedit").visible(); };
    w.rightClick(Ctx::TP);
    EXPECT_TRUE(editShown);
}

// Only the right button opens the pop-up; the headings of the tree and an empty tree never do.
TEST(PopupMenu, OpensOnlyForTheRightButtonAndNotOnHeadings) {
    Window w;
    w.form.focusControl = Pane::songview;
    w.pick(w.form.songview, true);
    w.form.songview_MouseUp(Form1::kLeftButton);
    w.form.songview2_MouseUp(Form1::kLeftButton);
    w.form.playlistview.select(w.party);
    w.form.playlistview_MouseUp(Form1::kLeftButton);
    EXPECT_EQ(w.platform.popups, 0);

    w.form.focusControl = Pane::playlistview;
    for (TreeNode* heading : {w.groups, w.custom}) {
        w.form.playlistview.select(heading);
        w.form.playlistview_MouseUp(Form1::kRightButton);
    }
    EXPECT_EQ(w.platform.popups, 0);

    FakePlatform platform;
    Form1 empty(platform);
    empty.playlistview_MouseUp(Form1::kRightButton);
    EXPECT_EQ(platform.popups, 0);
}

// showEditMenu shows or hides the pop-up's Cut, Copy and Paste and their separator together.
TEST(PopupMenu, ShowEditMenuSwitchesTheEditGroup) {
    Window w;
    w.form.showEditMenu(false);
    for (const char* name : {"sepedit", "itemcut2", "itemcopy2", "itempaste2"})
        EXPECT_FALSE(w.form.menu.item(name).visible()) << name;
    EXPECT_TRUE(w.form.menu.item("itemdelete").visible());
    w.form.showEditMenu(true);
    for (const char* name : {"sepedit", "itemcut2", "itemcopy2", "itempaste2"})
        EXPECT_TRUE(w.form.menu.item(name).visible()) << name;
}

// anySelected tells whether a list has a selected row, an empty list included.
TEST(PopupMenu, AnySelected) {
    Window w;
    EXPECT_FALSE(Form1::anySelected(w.form.songview));
    w.form.songview.setSelected(w.form.songview.at(2), true);
    EXPECT_TRUE(Form1::anySelected(w.form.songview));
    FakePlatform platform;
    Form1 empty(platform);
    EXPECT_FALSE(Form1::anySelected(empty.songview2));
}

namespace {

enum class Shows { Nothing, Group, Playlist };

struct EditCase {
    const char* what;
    Pane focus;
    Shows lower;
    bool current;  // the focused list has a current row
    bool selected; // some row of it is selected
    bool full;     // the song clipboard holds rows
    int sortKey;   // songview2's arrangement; -1: sorting off
    int sortOrder;
    const char* expected; // Cut, Copy, Paste, Select All, Invert Selection: O enabled, X disabled
};

void PrintTo(const EditCase& c, std::ostream* os) {
    *os << c.what;
}

std::string editStates(const Form1& form) {
    std::string out;
    for (const char* name : {"itemcut", "itemcopy", "itempaste", "itemselectall", "iteminvertselection"}) {
        const MenuItem& item = form.menu.item(name);
        EXPECT_TRUE(item.visible()) << name;
        out += item.enabled() ? 'O' : 'X';
    }
    return out;
}

void arrange(Window& w, const EditCase& c) {
    w.form.focusControl = c.focus;
    w.form.clipboard.full = c.full;
    if (c.lower == Shows::Playlist)
        w.showPlaylist();
    else if (c.lower == Shows::Group)
        w.showGroup();
    if (c.sortKey >= 0) {
        w.form.songview2.setSortKey(c.sortKey);
        w.form.songview2.setSortOrder(c.sortOrder);
        w.form.songview2.setSorted(true);
    }
    ListView* list = w.form.focusedList();
    if (!list)
        return;
    if (c.current)
        list->setCurrent(list->at(1));
    if (c.selected)
        list->setSelected(list->at(2), true);
}

} // namespace

class EditTable : public ::testing::TestWithParam<EditCase> {};

// The Edit menu's items follow the focused pane, its selection, the lower list and the clipboard.
TEST_P(EditTable, EnablesByContext) {
    const EditCase& c = GetParam();
    for (const bool before : {true, false}) {
        Window w;
        for (const char* name : {"itemcut", "itemcopy", "itempaste", "itemselectall", "iteminvertselection"})
            w.form.menu.setEnabled(name, before);
        arrange(w, c);
        w.form.menu_AboutToShow("menuedit");
        EXPECT_EQ(editStates(w.form), c.expected) << "items " << (before ? "on" : "off") << " before";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Contexts, EditTable,
    ::testing::Values(
        EditCase{"tree, playlist below, clipboard full", Pane::playlistview, Shows::Playlist, true, true,
                 true, 1, 0, "XXOXX"},
        EditCase{"tree, playlist by name below, clipboard full", Pane::playlistview, Shows::Playlist, true,
                 true, true, 0, 0, "XXXXX"},
        EditCase{"tree, playlist below, clipboard empty", Pane::playlistview, Shows::Playlist, true, true,
                 false, 1, 0, "XXXXX"},
        EditCase{"tree, group below, clipboard full", Pane::playlistview, Shows::Group, true, true, true, 1,
                 0, "XXXXX"},
        EditCase{"songview with a selection", Pane::songview, Shows::Playlist, true, true, true, 1, 0,
                 "XOXOO"},
        EditCase{"songview without a selection", Pane::songview, Shows::Nothing, true, false, true, -1, 0,
                 "XXXOO"},
        EditCase{"songview without a current row", Pane::songview, Shows::Nothing, false, true, false, -1, 0,
                 "XXXOO"},
        EditCase{"playlist by order, full", Pane::songview2, Shows::Playlist, true, true, true, 1, 0,
                 "OOOOO"},
        EditCase{"playlist by order, empty", Pane::songview2, Shows::Playlist, true, true, false, 1, 0,
                 "OOXOO"},
        EditCase{"playlist by name, full", Pane::songview2, Shows::Playlist, true, true, true, 0, 0, "OOXOO"},
        EditCase{"playlist by order descending", Pane::songview2, Shows::Playlist, true, true, true, 1, 1,
                 "OOXOO"},
        EditCase{"playlist unsorted, full", Pane::songview2, Shows::Playlist, true, true, true, -1, 0,
                 "OOXOO"},
        EditCase{"playlist without a selection", Pane::songview2, Shows::Playlist, true, false, true, 1, 0,
                 "XXOOO"},
        EditCase{"group with a selection", Pane::songview2, Shows::Group, true, true, true, 1, 0, "XOXOO"},
        EditCase{"group without a current row", Pane::songview2, Shows::Group, false, true, true, 1, 0,
                 "XXXOO"},
        EditCase{"nothing below", Pane::songview2, Shows::Nothing, true, true, true, 1, 0, "XXXOO"}),
    [](const auto& param) {
        std::string name = param.param.what;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

// Before any pane had the focus, opening the Edit menu leaves its items as they were.
TEST(EditMenu, NoFocusKeepsTheStates) {
    Window w;
    w.form.menu.setEnabled("itemcut", false);
    w.form.menu.setEnabled("itempaste", true);
    w.form.menuedit_Click();
    EXPECT_FALSE(w.form.menu.item("itemcut").enabled());
    EXPECT_TRUE(w.form.menu.item("itempaste").enabled());
}

// The View menu's Arrange is disabled only while the tree has the focus.
TEST(ViewMenu, ArrangeFollowsTheFocus) {
    Window w;
    for (const auto& [focus, enabled] : std::array<std::pair<Pane, bool>, 4>{{{Pane::playlistview, false},
                                                                              {Pane::songview, true},
                                                                              {Pane::playlistview, false},
                                                                              {Pane::None, true}}}) {
        w.form.focusControl = focus;
        w.form.menu_AboutToShow("menuview");
        EXPECT_EQ(w.form.menu.item("menuarrange2").enabled(), enabled);
    }
}

// A shortcut acts only when its item would be enabled at that moment, the menu never having opened: the
// front end runs the Edit menu's rule before the key, and menu_Click refuses a disabled item.
TEST(Shortcuts, FollowTheEditRuleAtTheMoment) {
    Window w;
    auto shortcutAllowed = [&](const char* name) {
        w.form.menu_AboutToShow("menuedit");
        return w.form.menu.item(name).enabled();
    };
    w.form.focusControl = Pane::songview2;
    w.showPlaylist();
    w.form.clipboard.full = true;
    w.form.songview2.setSortKey(0);
    w.form.songview2.setSorted(true);
    EXPECT_FALSE(shortcutAllowed("itempaste"));
    w.form.songview2.setSortKey(1);
    w.form.songview2.setSortOrder(0);
    EXPECT_TRUE(shortcutAllowed("itempaste"));
    EXPECT_FALSE(shortcutAllowed("itemcopy"));
    w.pick(w.form.songview2, true);
    EXPECT_TRUE(shortcutAllowed("itemcopy"));
    EXPECT_TRUE(shortcutAllowed("itemcut"));
    EXPECT_TRUE(shortcutAllowed("itemselectall"));

    w.form.focusControl = Pane::playlistview;
    EXPECT_FALSE(shortcutAllowed("itemselectall"));
    EXPECT_FALSE(shortcutAllowed("itemcopy"));
    EXPECT_TRUE(shortcutAllowed("itempaste"));
    w.form.clipboard.full = false;
    EXPECT_FALSE(shortcutAllowed("itempaste"));
}

// The Menu key opens the focused pane's pop-up with the items its right click gives, and none where a
// right click gives none (no pane yet, a heading node).
TEST(Shortcuts, MenuKeyOpensThePopupOfTheFocusedPane) {
    Window w;
    w.form.menuKey_Press();
    EXPECT_EQ(w.platform.popups, 0);

    std::string shown;
    w.platform.onPopup = [&] { shown = w.states(); };
    w.form.focusControl = Pane::songview;
    w.pick(w.form.songview, true);
    w.form.menuKey_Press();
    EXPECT_EQ(shown, "OOO---O-O-OO--O");

    w.form.focusControl = Pane::playlistview;
    w.showPlaylist();
    w.form.playlistview.select(w.party);
    w.form.menuKey_Press();
    EXPECT_EQ(w.platform.popups, 2);
    EXPECT_EQ(shown.substr(3, 3), "OOO");
    EXPECT_FALSE(w.form.menu.item("itemedit").visible());

    w.form.playlistview.select(w.custom);
    w.form.menuKey_Press();
    EXPECT_EQ(w.platform.popups, 2);
}

struct PropertiesKeyCase {
    Pane pane;
    bool selected;        // the list's current row, or the tree's node is a playlist (else a folder)
    bool heading = false; // the tree's selected node is a heading
    bool enabled;
};

class PropertiesKey : public ::testing::TestWithParam<PropertiesKeyCase> {};

// Alt+Enter acts as the pop-up's Properties would there: on in either list and on a playlist node, off on
// a folder node, on a heading and before any pane had the focus; the Notepad items stay hidden.
TEST_P(PropertiesKey, FollowsThePopupOfTheFocusedPane) {
    const PropertiesKeyCase& c = GetParam();
    Window w;
    w.form.focusControl = c.pane;
    if (c.pane == Pane::songview || c.pane == Pane::songview2)
        w.pick(c.pane == Pane::songview ? w.form.songview : w.form.songview2, c.selected);
    if (c.pane == Pane::playlistview)
        w.form.playlistview.select(c.heading ? w.groups : c.selected ? w.party : w.jazz);
    w.form.menu_AboutToShow("contextmenu");
    EXPECT_EQ(w.form.menu.item("itemproperties").enabled(), c.enabled);
    EXPECT_FALSE(w.form.menu.item("itemedit").visible());
    EXPECT_EQ(w.platform.popups, 0);
}

INSTANTIATE_TEST_SUITE_P(Panes, PropertiesKey,
                         ::testing::Values(PropertiesKeyCase{Pane::None, false, false, false},
                                           PropertiesKeyCase{Pane::songview, true, false, true},
                                           PropertiesKeyCase{Pane::songview, false, false, true},
                                           PropertiesKeyCase{Pane::songview2, false, false, true},
                                           PropertiesKeyCase{Pane::playlistview, true, false, true},
                                           PropertiesKeyCase{Pane::playlistview, false, false, false},
                                           PropertiesKeyCase{Pane::playlistview, false, true, false}));
