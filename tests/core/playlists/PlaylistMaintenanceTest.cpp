#include "CommandFixture.h"

#include <filesystem>

using namespace tunedeck;
using namespace tunedeck::test;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

class Maintenance : public CommandFixture {
protected:
    std::string rock;
    std::string jazz;
    void SetUp() override {
        song("Rock/A.mp3");
        song("Rock/B.mp3");
        song("Jazz/C.mp3");
        rock = playlist("Rock", {"Rock/A.mp3", "Rock/B.mp3"});
        jazz = playlist("Jazz", {"Jazz/C.mp3"});
        build();
    }

    // Runs the label edit of the selected node as the tree does: before, then after unless cancelled.
    bool rename(TreeNode* n, const std::string& newText) {
        form.playlistview.select(n);
        bool cancel = false;
        form.playlistview_BeforeLabelEdit(cancel);
        if (cancel)
            return false;
        form.playlistview_AfterLabelEdit(cancel, newText);
        return !cancel;
    }

    const std::string refusal =
        "An error occured renaming the playlist 'Rock.m3u'.\r\rPlease make sure the new name "
        "is a valid file name that no other playlist uses.";
};

// Only playlist nodes may be edited; headings and folder nodes keep their texts.
TEST_F(Maintenance, OnlyPlaylistNodesAreEditable) {
    struct {
        TreeNode* n;
        bool editable;
    } cases[] = {
        {playlistNode("Rock"), true}, {node("custom"), false},      {node("group"), false},
        {node("Level3"), false},      {folderNode("/Rock"), false},
    };
    for (const auto& c : cases) {
        ASSERT_NE(c.n, nullptr);
        form.playlistview.select(c.n);
        bool cancel = false;
        form.playlistview_BeforeLabelEdit(cancel);
        EXPECT_EQ(cancel, !c.editable) << c.n->text;
    }
}

// Renaming the shown playlist moves its file, changes the node's key and text, and songview2 follows.
TEST_F(Maintenance, RenameMovesFileNodeAndShownList) {
    click(playlistNode("Rock"));
    TreeNode* n = playlistNode("Rock");
    const std::string before = readFile(rock);

    EXPECT_TRUE(rename(n, "Loud"));

    const std::string loud = lists + "/Loud.m3u";
    EXPECT_FALSE(exists(rock));
    EXPECT_EQ(readFile(loud), before);
    EXPECT_EQ(n->key(), loud);
    EXPECT_EQ(n->text, "Loud");
    EXPECT_EQ(node(loud), n);
    EXPECT_EQ(form.songview2.listTag(), loud);
    EXPECT_THAT(names(form.songview2), ElementsAre("A", "B"));
    EXPECT_THAT(platform.boxes, IsEmpty());
}

// Renaming a playlist that is not shown leaves songview2's list tag alone.
TEST_F(Maintenance, RenameOfAnotherPlaylistLeavesTheListTag) {
    click(playlistNode("Jazz"));
    EXPECT_TRUE(rename(playlistNode("Rock"), "Loud"));
    EXPECT_EQ(form.songview2.listTag(), jazz);
}

// Ending the edit without a change renames nothing and says nothing.
TEST_F(Maintenance, UnchangedNameIsNoRename) {
    EXPECT_TRUE(rename(playlistNode("Rock"), "Rock"));
    EXPECT_TRUE(exists(rock));
    EXPECT_THAT(platform.boxes, IsEmpty());
}

class RefusedName : public Maintenance, public ::testing::WithParamInterface<std::string> {};

// A name that would leave the folder, or name nothing, is refused before any file is touched.
TEST_P(RefusedName, LeavesEverythingAsItWas) {
    click(playlistNode("Rock"));
    std::filesystem::create_directories(lists + "/sub");
    TreeNode* n = playlistNode("Rock");
    const std::string before = readFile(rock);
    const auto entries = [&] {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::recursive_directory_iterator(dir.path()))
            out.push_back(e.path().string());
        std::sort(out.begin(), out.end());
        return out;
    };
    const std::vector<std::string> filesBefore = entries();

    EXPECT_FALSE(rename(n, GetParam()));

    EXPECT_EQ(readFile(rock), before);
    EXPECT_EQ(entries(), filesBefore);
    EXPECT_EQ(n->key(), rock);
    EXPECT_EQ(n->text, "Rock");
    EXPECT_EQ(form.songview2.listTag(), rock);
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text, refusal);
    EXPECT_EQ(platform.boxes[0].icon, MsgIcon::Exclamation);
    EXPECT_EQ(platform.boxes[0].title, "Tunedeck");
}

INSTANTIATE_TEST_SUITE_P(Names, RefusedName,
                         ::testing::Values(std::string(), std::string("."), std::string(".."),
                                           std::string("sub/x"), std::string("../Rock2"),
                                           std::string("a\0b", 3), std::string("a\nb"), std::string("a\rb"),
                                           std::string("tab\there"), std::string("del\x7f"),
                                           std::string("Jazz"),     // another playlist's file and node
                                           std::string(300, 'x'))); // longer than a file name may be

// A renamed playlist keeps its file's own ending, and songview2 and panel 2 follow the shown one.
TEST_F(Maintenance, RenameKeepsTheFilesEnding) {
    const std::string mix = playlist("Mix", {"Rock/A.mp3"});
    const std::string upper = lists + "/Mix.M3U";
    std::filesystem::rename(mix, upper);
    form.itemrefresh_Click();
    click(node(upper));

    EXPECT_TRUE(rename(node(upper), "Party"));

    EXPECT_TRUE(exists(lists + "/Party.M3U"));
    EXPECT_FALSE(exists(lists + "/Party.m3u"));
    EXPECT_EQ(form.songview2.listTag(), lists + "/Party.M3U");
    EXPECT_THAT(form.StatusBar1.panelText(2), HasSubstr("'Party'"));
}

// A name that is not UTF-8 comes back from the edit box as shown; ending the edit so renames nothing.
TEST_F(Maintenance, UnchangedEditOfARawNameRenamesNothing) {
    const std::string raw = lists + "/Caf\xe9.m3u";
    writeFile(raw, "");
    form.itemrefresh_Click();
    TreeNode* n = node(raw);
    ASSERT_NE(n, nullptr);

    EXPECT_TRUE(rename(n, "Caf\xef\xbf\xbd"));

    EXPECT_TRUE(exists(raw));
    EXPECT_FALSE(exists(lists + "/Caf\xef\xbf\xbd.m3u"));
    EXPECT_EQ(n->key(), raw);
    EXPECT_THAT(platform.boxes, IsEmpty());
}

// A file of the new name made outside the program is never replaced.
TEST_F(Maintenance, RenameNeverReplacesAFile) {
    const std::string outside = lists + "/Outside.m3u";
    writeFile(outside, "keep me\r\n");

    EXPECT_FALSE(rename(playlistNode("Rock"), "Outside"));

    EXPECT_EQ(readFile(outside), "keep me\r\n");
    EXPECT_TRUE(exists(rock));
    EXPECT_EQ(playlistNode("Rock")->text, "Rock");
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text, refusal);
}

// A node whose file is gone still holds its name.
TEST_F(Maintenance, NameOfANodeWithoutFileIsTaken) {
    std::filesystem::remove(jazz);
    EXPECT_FALSE(rename(playlistNode("Rock"), "Jazz"));
    EXPECT_TRUE(exists(rock));
    EXPECT_FALSE(exists(jazz));
    EXPECT_EQ(platform.texts(), std::vector<std::string>{refusal});
}

// Renaming a playlist whose file is gone says so by its file name and then offers to delete the node.
TEST_F(Maintenance, RenameOfAMissingFileOffersDeletion) {
    std::filesystem::remove(rock);
    focus(Pane::playlistview);
    TreeNode* n = playlistNode("Rock");

    EXPECT_FALSE(rename(n, "Loud"));

    ASSERT_EQ(platform.boxes.size(), 2u);
    EXPECT_EQ(platform.boxes[0].text,
              "The playlist 'Rock.m3u' does not exist.  It will be removed from the playlist list.");
    EXPECT_EQ(platform.boxes[0].title, "Unable to rename playlist");
    EXPECT_EQ(platform.boxes[0].icon, MsgIcon::Exclamation);
    EXPECT_EQ(platform.boxes[1].title, "Confirm Playlist Delete");
    EXPECT_EQ(playlistNode("Rock"), nullptr);
    EXPECT_FALSE(exists(lists + "/Loud.m3u"));
}

// Delete in the tree deletes a playlist (after asking) and refuses every other node.
TEST_F(Maintenance, DeleteKeyInTheTree) {
    focus(Pane::playlistview);
    for (const char* key : {"custom", "group", "Level1"}) {
        form.playlistview.select(node(key));
        form.playlistview_KeyDown(46);
    }
    form.playlistview.select(folderNode("/Jazz"));
    form.playlistview_KeyDown(46);
    ASSERT_EQ(platform.boxes.size(), 4u);
    for (const auto& box : platform.boxes) {
        EXPECT_EQ(box.text, "You cannot delete this item.");
        EXPECT_EQ(box.icon, MsgIcon::Information);
        EXPECT_EQ(box.title, "Tunedeck");
    }
    EXPECT_EQ(form.playlistview.count(), 5 + 2 + 2);

    platform.boxes.clear();
    form.playlistview.select(playlistNode("Rock"));
    form.playlistview_KeyDown(13);
    EXPECT_THAT(platform.boxes, IsEmpty());
    form.playlistview_KeyDown(46);
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].title, "Confirm Playlist Delete");
    EXPECT_FALSE(exists(rock));
}

// Delete on "Personal Playlists" is refused even when it holds no playlists.
TEST_F(Maintenance, EmptyPersonalPlaylistsCannotBeDeleted) {
    focus(Pane::playlistview);
    for (const char* name : {"Rock", "Jazz"}) {
        form.playlistview.select(playlistNode(name));
        form.itemdelete_Click();
    }
    ASSERT_FALSE(node("custom")->hasChildren());
    platform.boxes.clear();
    form.playlistview.select(node("custom"));

    form.playlistview_KeyDown(46);

    EXPECT_EQ(platform.texts(), std::vector<std::string>{"You cannot delete this item."});
    EXPECT_NE(node("custom"), nullptr);
}

// Reload shows the file as it now is; before it, the list keeps the old rows.
TEST_F(Maintenance, ReloadReadsTheFileAgain) {
    click(playlistNode("Rock"));
    playlist("Rock", {"Jazz/C.mp3", "Rock/B.mp3", "Rock/A.mp3"});
    EXPECT_THAT(names(form.songview2), ElementsAre("A", "B"));
    const std::string panel = form.StatusBar1.panelText(2);

    form.itemreload_Click();

    EXPECT_THAT(names(form.songview2), ElementsAre("C", "B", "A"));
    EXPECT_EQ(form.songview2.listTag(), rock);
    EXPECT_EQ(form.StatusBar1.panelText(2), panel);
    EXPECT_EQ(platform.busyDepth, 0);
    EXPECT_GE(platform.doEventsCalls, 2);
}

// Reload on a node songview2 does not show opens that node, so the rows and the list tag name one file.
TEST_F(Maintenance, ReloadOfANodeNotShownOpensIt) {
    click(playlistNode("Rock"));
    form.playlistview.select(playlistNode("Jazz"));

    form.itemreload_Click();

    EXPECT_THAT(names(form.songview2), ElementsAre("C"));
    EXPECT_EQ(form.songview2.listTag(), jazz);
    EXPECT_EQ(form.currentNode, playlistNode("Jazz"));
}

// Edit hands the playlist's own path to the text editor; a failure names the editor and the code.
TEST_F(Maintenance, EditOpensThePlaylistInTheTextEditor) {
    form.playlistview.select(playlistNode("Rock"));
    form.itemedit_Click();
    EXPECT_THAT(platform.edited, ElementsAre(rock));
    EXPECT_THAT(platform.boxes, IsEmpty());

    struct {
        std::string editor;
        int result;
        std::string shown;
        std::string reason;
    } failures[] = {{"/usr/bin/gedit", 2, "'/usr/bin/gedit'", "the program was not found"},
                    {"", 31, "a text editor", "no application is set to open text files"}};
    for (const auto& f : failures) {
        platform.boxes.clear();
        platform.editorPath = f.editor;
        platform.editorResult = f.result;
        form.itemedit_Click();
        ASSERT_EQ(platform.boxes.size(), 1u);
        EXPECT_EQ(platform.boxes[0].text,
                  "Error #" + std::to_string(f.result) + " occured while trying to launch " + f.shown +
                      " to edit your playlist: " + f.reason + ".\r\rPlease make sure you have " + f.shown +
                      " on your system as the desktop's default application for text files");
        EXPECT_EQ(platform.boxes[0].icon, MsgIcon::Exclamation);
    }
}

// With no selected node, none of the maintenance actions does anything.
TEST_F(Maintenance, NothingSelectedDoesNothing) {
    form.playlistview.select(nullptr);
    form.itemreload_Click();
    form.itemedit_Click();
    form.playlistview_KeyDown(46);
    bool cancel = false;
    form.playlistview_BeforeLabelEdit(cancel);
    EXPECT_TRUE(cancel);
    EXPECT_THAT(platform.boxes, IsEmpty());
    EXPECT_THAT(platform.edited, IsEmpty());
}

} // namespace
