#include "CommandFixture.h"

#include <string>

using namespace tunedeck;
using namespace tunedeck::test;

namespace {

class FileMenu : public CommandFixture {
protected:
    std::string party;

    // Three songs, a playlist of two of them shown in songview2.
    void SetUp() override {
        for (const char* s : {"Rock/A.mp3", "Rock/B.mp3", "Jazz/C.mp3"})
            song(s);
        party = playlist("Party", {"Rock/A.mp3", "Rock/B.mp3"});
        build();
        click(playlistNode("Party"));
        ASSERT_EQ(form.songview2.count(), 2);
    }

    // One letter per pane item (Play, Delete, Rename, Properties): O enabled, X disabled.
    std::string states() const {
        std::string out;
        for (const char* name : {"fileopen", "filedelete", "filerename", "fileproperties"}) {
            const MenuItem& item = form.menu.item(name);
            EXPECT_TRUE(item.visible()) << name;
            out += item.enabled() ? 'O' : 'X';
        }
        return out;
    }

    void pickFirst(ListView& list, bool selected) {
        list.clearSelection();
        list.setCurrent(list.shownAt(0));
        list.setSelected(list.shownAt(0), selected);
    }
};

struct FileMenuCase {
    const char* label;
    Pane pane;
    bool selected;      // the list's current row selected; for the tree, a playlist node rather than a folder
    const char* states; // Play, Delete, Rename, Properties as FileMenu::states gives them
    const char* caption; // the Delete item's
};

class FileMenuStates : public FileMenu, public ::testing::WithParamInterface<FileMenuCase> {};

// The File menu's pane items follow the focused pane's pop-up: enabled where it enables them, "&Remove" for
// a playlist's rows, whatever the states were before the menu opened.
TEST_P(FileMenuStates, FollowThePopupOfTheFocusedPane) {
    const FileMenuCase& c = GetParam();
    switch (c.pane) {
    case Pane::songview:
        focus(c.pane);
        pickFirst(form.songview, c.selected);
        break;
    case Pane::songview2:
        focus(c.pane);
        pickFirst(form.songview2, c.selected);
        break;
    case Pane::playlistview:
        click(c.selected ? playlistNode("Party") : folderNode("/Rock"));
        break;
    case Pane::None:
        form.focusControl = Pane::None;
        break;
    }
    for (const bool before : {true, false}) {
        for (const char* name : {"fileopen", "filedelete", "filerename", "fileproperties"})
            form.menu.setEnabled(name, before);
        form.menu_AboutToShow("menufile");
        EXPECT_EQ(states(), c.states) << "items " << (before ? "on" : "off") << " before";
        EXPECT_EQ(form.menu.item("filedelete").caption, c.caption);
    }
    // The playlist-only items of the pop-up are not left showing.
    EXPECT_FALSE(form.menu.item("itemedit").visible());
    EXPECT_FALSE(form.menu.item("itemreload").visible());
}

INSTANTIATE_TEST_SUITE_P(
    Panes, FileMenuStates,
    ::testing::Values(FileMenuCase{"NoPaneYet", Pane::None, false, "XXXX", "&Delete"},
                      FileMenuCase{"SongSelected", Pane::songview, true, "OOOO", "&Delete"},
                      FileMenuCase{"SongNotSelected", Pane::songview, false, "XXXO", "&Delete"},
                      FileMenuCase{"PlaylistRow", Pane::songview2, true, "OOOO", "&Remove"},
                      FileMenuCase{"PlaylistNoRow", Pane::songview2, false, "XXXO", "&Remove"},
                      FileMenuCase{"TreePlaylist", Pane::playlistview, true, "OOOO", "&Delete"},
                      FileMenuCase{"TreeFolder", Pane::playlistview, false, "OXXX", "&Delete"}),
    [](const auto& param) { return std::string(param.param.label); });

// On a heading of the tree there is no pop-up, so nothing in the File menu acts on it.
TEST_F(FileMenu, NothingActsOnATreeHeading) {
    click(node("Level1"));
    form.menu_AboutToShow("menufile");
    EXPECT_EQ(states(), "XXXX");
    form.menu_Click("fileproperties");
    form.menu_Click("filedelete");
    EXPECT_EQ(platform.propertiesShown, 0);
    EXPECT_EQ(platform.optionsShown, 0);
    EXPECT_TRUE(platform.boxes.empty());
}

// File > Remove on a playlist's row removes that line from the file songview2 shows, as the pop-up's
// Remove does; File > Play hands the focused pane's song to the player.
TEST_F(FileMenu, ItemsRunTheFocusedPanesCommands) {
    focus(Pane::songview2);
    form.songview2.clearSelection();
    form.songview2.setCurrent(row(form.songview2, "B"));
    form.songview2.setSelected(row(form.songview2, "B"), true);
    form.menu_AboutToShow("menufile");
    platform.answers = {MsgResult::Yes};
    form.menu_Click("filedelete");
    EXPECT_EQ(lines(party), std::vector<std::string>{music + "/Rock/A.mp3"});
    EXPECT_EQ(names(form.songview2), std::vector<std::string>{"A"});

    focus(Pane::songview);
    form.songview.clearSelection();
    form.songview.setCurrent(row(form.songview, "C"));
    form.songview.setSelected(row(form.songview, "C"), true);
    form.menu_AboutToShow("menufile");
    form.menu_Click("fileopen");
    ASSERT_FALSE(platform.shellCalls.empty());
    EXPECT_NE(readFile(platform.shellCalls.back().file).find(music + "/Jazz/C.mp3"), std::string::npos);
}

} // namespace
