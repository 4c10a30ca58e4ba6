#include "LibraryFixture.h"

using namespace tunedeck;
using namespace tunedeck::test;

namespace {

class TreeNavigation : public LibraryFixture {
protected:
    TreeNavigation() {
        // 128 kbit/s frames: 4:10 a song.
        song("Jazz/j1.mp3", 4000000);
        song("Jazz/Quartet/j2.mp3", 4000000);
        song("Jazz/Quartet/Live/j3.mp3", 4000000);
        song("Pop/p1.mp3", 4000000);
        party = form.settings.playlistDir + "/Party.m3u";
        writeFile(party, form.settings.musicFilesDir + "/Pop/p1.mp3\r\n" + form.settings.musicFilesDir +
                             "/Jazz/j1.mp3\r\n");
        form.buildTree();
    }

    TreeNode* folder(const std::string& tag) const {
        for (const char* level : {"Level1", "Level2", "Level3"})
            for (const auto& child : form.playlistview.find(level)->children())
                if (child->tag == tag)
                    return child.get();
        return nullptr;
    }

    // A click on a node: the tree selects it, then tells the window.
    void click(TreeNode* node) {
        form.playlistview.select(node);
        form.playlistview_NodeClick(node);
    }

    std::string party;
};

// A folder node lists every song below its folder in walk order, numbered from 001, and reads as a group.
TEST_F(TreeNavigation, FolderNodeListsItsSongsAndBelow) {
    form.songview2.setSorted(true);
    TreeNode* jazz = folder("/Jazz");
    click(jazz);
    EXPECT_EQ(texts(form.songview2), (std::vector<std::string>{"j1", "j2", "j3"}));
    for (int p = 0; p < 3; ++p) {
        EXPECT_EQ(form.songview2.at(p)->key(), Form1::itemKey(p));
        EXPECT_EQ(form.songview2.at(p)->subItem(1), Form1::getDisplayNumber(p + 1));
    }
    EXPECT_FALSE(form.songview2.sorted());
    EXPECT_EQ(form.songview2.listTag(), "group");
    EXPECT_EQ(form.currentNode, jazz);
    EXPECT_TRUE(jazz->expanded());
    EXPECT_EQ(form.StatusBar1.panelText(2), "3 Song(s) in 'Jazz' (12:30)");
    EXPECT_EQ(platform.busyDepth, 0);
}

// A playlist node loads its file; a second click changes nothing; coming back from another node reads the
// file again.
TEST_F(TreeNavigation, PlaylistNodeLoadsOncePerVisit) {
    TreeNode* node = form.playlistview.find(party);
    ASSERT_NE(node, nullptr);
    click(node);
    EXPECT_EQ(texts(form.songview2), (std::vector<std::string>{"p1", "j1"}));
    EXPECT_EQ(form.songview2.listTag(), party);
    EXPECT_TRUE(form.showsPlaylist());
    EXPECT_EQ(form.StatusBar1.panelText(2), "2 Song(s) in 'Party' (8:20)");

    writeFile(party, form.settings.musicFilesDir + "/Pop/p1.mp3\r\n");
    click(node);
    EXPECT_EQ(form.songview2.count(), 2);

    TreeNode* pop = folder("/Pop");
    click(pop);
    EXPECT_FALSE(node->expanded());
    EXPECT_TRUE(pop->expanded());
    click(node);
    EXPECT_EQ(texts(form.songview2), std::vector<std::string>{"p1"});
    EXPECT_EQ(form.StatusBar1.panelText(2), "1 Song(s) in 'Party' (4:10)");
    EXPECT_EQ(platform.busyDepth, 0);
}

// A heading node with children empties the lower list and blanks panel 2, leaving its own expansion alone.
TEST_F(TreeNavigation, HeadingWithChildrenEmptiesTheLowerList) {
    click(form.playlistview.find(party));
    TreeNode* artists = form.playlistview.find("Level2");
    form.playlistview.setExpanded(artists, true);
    form.playlistview_Expand(artists);
    EXPECT_EQ(form.playlistview.selectedItem(), artists);
    EXPECT_TRUE(form.songview2.empty());
    EXPECT_EQ(form.songview2.listTag(), "");
    EXPECT_EQ(form.StatusBar1.panelText(2), "");
    EXPECT_TRUE(artists->expanded());
    EXPECT_FALSE(form.playlistview.find(party)->expanded());
    EXPECT_EQ(form.currentNode, artists);
}

// A heading without children shows an empty group.
TEST_F(TreeNavigation, EmptyHeadingShowsAnEmptyGroup) {
    form.settings.playlistDir = dir.file("none");
    form.itemrefresh_Click();
    click(form.playlistview.find("custom"));
    EXPECT_EQ(form.songview2.listTag(), "group");
    EXPECT_EQ(form.StatusBar1.panelText(2), "0 Song(s) in 'Personal Playlists' (0:00)");
}

// A playlist whose file is gone, kept when the user says No, shows empty with the node's key as list tag.
TEST_F(TreeNavigation, MissingPlaylistKeptShowsEmpty) {
    TreeNode* node = form.playlistview.find(party);
    std::filesystem::remove(party);
    platform.defaultAnswer = MsgResult::No;
    click(node);
    ASSERT_FALSE(platform.boxes.empty());
    EXPECT_EQ(platform.boxes[0].title, "Unable to open playlist");
    EXPECT_TRUE(form.songview2.empty());
    EXPECT_EQ(form.songview2.listTag(), party);
    EXPECT_EQ(form.StatusBar1.panelText(2), "0 Song(s) in 'Party' (0:00)");
}

// A playlist whose file is gone, removed when the user says Yes, gives way to the node the tree selects
// next, which shows its own songs, list tag and panel 2.
TEST_F(TreeNavigation, MissingPlaylistRemovedOpensTheNextNode) {
    const std::string other = form.settings.playlistDir + "/Other.m3u";
    writeFile(other, form.settings.musicFilesDir + "/Jazz/j1.mp3\r\n");
    form.itemrefresh_Click();
    std::filesystem::remove(party);
    form.playlistview_GotFocus();
    click(form.playlistview.find(party));
    EXPECT_EQ(form.playlistview.find(party), nullptr);
    TreeNode* next = form.playlistview.find(other);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(form.playlistview.selectedItem(), next);
    EXPECT_EQ(form.currentNode, next);
    EXPECT_EQ(form.songview2.listTag(), other);
    EXPECT_EQ(texts(form.songview2), std::vector<std::string>{"j1"});
    EXPECT_EQ(form.StatusBar1.panelText(2), "1 Song(s) in 'Other' (4:10)");
    EXPECT_EQ(platform.busyDepth, 0);
}

// Panel 1 counts songview and adds its lengths.
TEST_F(TreeNavigation, PanelOneCountsTheLibrary) {
    form.updatePanel1();
    EXPECT_EQ(form.StatusBar1.panelText(1), "4 Song(s) (16:40)");
}

// Focus on songview hides "By Order" in both Arrange menus, focus on songview2 shows it, the tree leaves it.
TEST_F(TreeNavigation, FocusTogglesArrangeByOrder) {
    MenuItem* popup = &form.menu.item("itemsort", 1);
    MenuItem* view = &form.menu.item("itemsort2", 1);
    form.songview_GotFocus();
    EXPECT_EQ(form.focusControl, Pane::songview);
    EXPECT_FALSE(popup->visible());
    EXPECT_FALSE(view->visible());
    form.playlistview_GotFocus();
    EXPECT_EQ(form.focusControl, Pane::playlistview);
    EXPECT_FALSE(popup->visible());
    form.songview2_GotFocus();
    EXPECT_EQ(form.focusControl, Pane::songview2);
    EXPECT_TRUE(popup->visible());
    EXPECT_TRUE(view->visible());
}

} // namespace
