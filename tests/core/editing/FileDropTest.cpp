#include "EditingFixture.h"

#include "catalogue/NodeKinds.h"
#include "editing/FileTransfer.h"

#include <filesystem>

using namespace tunedeck;
using tunedeck::editing::DroppedFiles;
using tunedeck::test::EditingFixture;
using tunedeck::test::readFile;
using tunedeck::test::writeFile;

namespace {

struct FileDrop : EditingFixture {
    // Songs A, B, C at the top of the songs folder and Q under /Jazz; playlist Mix of A shown; a file
    // outside and a text file inside.
    std::string outside = dir.file("elsewhere/Z.mp3");
    std::string text = dir.file("music/notes.txt");
    FileDrop() {
        makeSong("B");
        makeSong("C");
        makeSong("Q", "/Jazz");
        std::filesystem::create_directories(dir.file("elsewhere"));
        writeFile(outside, "ID3");
        writeFile(text, "notes");
        showPlaylist("Mix", {"A"});
    }

    std::string refusal(int count) const {
        return std::to_string(count) +
               " file(s) were not added: they are not MP3 files inside the songs folder '" + dir.str() +
               "/music'.\r\rOnly songs of the songs folder can go into a playlist. You can change the songs "
               "folder from the options window from the view menu.";
    }

    TreeNode* addPlaylistNode(const std::string& name, const std::string& lines) {
        writeFile(playlistPath(name), lines);
        TreeNode* personal = form.playlistview.find(kPersonalTag);
        if (!personal) {
            personal = form.playlistview.add(nullptr, kPersonalTag, "Personal Playlists", 0);
            personal->tag = kGroupTag;
        }
        TreeNode* node = form.playlistview.add(personal, playlistPath(name), name, 0);
        node->tag = kPersonalTag;
        return node;
    }
};

} // namespace

// A file manager's songs of the songs folder are appended to the playlist on show, rows and lines, in the
// order dropped (the same song twice is added twice); the other files are named in one message.
TEST_F(FileDrop, OntoShownPlaylistAddsSongsOfTheFolder) {
    form.songview2_FileDrop(
        DroppedFiles{{songPath("B"), outside, songPath("Q", "/Jazz"), text, songPath("B")}, 1});
    EXPECT_EQ(names(form.songview2), (std::vector<std::string>{"A", "B", "Q", "B"}));
    EXPECT_EQ(numbering(form.songview2),
              (std::vector<std::string>{"Key0 001", "Key1 002", "Key2 003", "Key3 004"}));
    EXPECT_EQ(readFile(playlistPath("Mix")),
              linesFor({"A", "B"}) + linesFor({"Q"}, "/Jazz") + linesFor({"B"}));
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text, refusal(3));
    EXPECT_EQ(platform.boxes[0].icon, MsgIcon::Information);
    EXPECT_EQ(form.StatusBar1.panelText(2).substr(0, 2), "4 ");
}

// When nothing may be added, the file and the list stay as they were and only the message shows.
TEST_F(FileDrop, NothingToAddOnlyTellsWhy) {
    form.songview2_FileDrop(DroppedFiles{{outside}, 0});
    EXPECT_EQ(names(form.songview2), (std::vector<std::string>{"A"}));
    EXPECT_EQ(readFile(playlistPath("Mix")), linesFor({"A"}));
    EXPECT_EQ(platform.texts(), std::vector<std::string>{refusal(1)});
}

// Dropped onto a playlist node that is not on show, the songs go into its file alone (in its own line
// ends): songview2 keeps showing the playlist it showed.
TEST_F(FileDrop, OntoAnotherPlaylistNodeWritesItsFileOnly) {
    TreeNode* other = addPlaylistNode("Other", songPath("C") + "\n");
    ASSERT_TRUE(form.playlistview_AcceptsFiles(other));
    form.playlistview_FileDrop(other, DroppedFiles{{songPath("B"), songPath("Q", "/Jazz")}, 0});
    EXPECT_EQ(readFile(playlistPath("Other")),
              songPath("C") + "\n" + songPath("B") + "\n" + songPath("Q", "/Jazz") + "\n");
    EXPECT_EQ(names(form.songview2), (std::vector<std::string>{"A"}));
    EXPECT_EQ(readFile(playlistPath("Mix")), linesFor({"A"}));
    EXPECT_TRUE(platform.boxes.empty());
}

// Dropped onto the node of the playlist on show, the songs come in as onto the list itself.
TEST_F(FileDrop, OntoTheShownPlaylistsNodeAddsRows) {
    TreeNode* shown = addPlaylistNode("Shown", linesFor({"A"}));
    form.songview2.clear();
    form.songview2.setListTag(playlistPath("Shown"));
    form.loadPlaylist(playlistPath("Shown"));
    form.playlistview_FileDrop(shown, DroppedFiles{{songPath("C")}, 0});
    EXPECT_EQ(names(form.songview2), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(readFile(playlistPath("Shown")), linesFor({"A", "C"}));
}

// Only playlists take files: not the heading nodes, not a folder node, not songview2 while it shows a group.
TEST_F(FileDrop, OnlyPlaylistsTakeFiles) {
    addPlaylistNode("Other", "");
    TreeNode* personal = form.playlistview.find(kPersonalTag);
    TreeNode* groups = form.playlistview.add(nullptr, "group", "Groups", 0);
    groups->tag = kGroupTag;
    TreeNode* folder = form.playlistview.add(groups, "Level1", "Jazz", 0);
    folder->tag = "/Jazz";
    for (TreeNode* node : {personal, groups, folder, static_cast<TreeNode*>(nullptr)}) {
        EXPECT_FALSE(form.playlistview_AcceptsFiles(node));
        form.playlistview_FileDrop(node, DroppedFiles{{songPath("B")}, 0});
    }
    EXPECT_TRUE(form.songview2_AcceptsFiles());
    showGroup({"Q"}, "/Jazz");
    EXPECT_FALSE(form.songview2_AcceptsFiles());
    form.songview2_FileDrop(DroppedFiles{{songPath("B")}, 0});
    EXPECT_EQ(names(form.songview2), (std::vector<std::string>{"Q"}));
    EXPECT_EQ(readFile(playlistPath("Mix")), linesFor({"A"}));
    EXPECT_TRUE(platform.boxes.empty());
}

// A playlist file that cannot be written gives the drop's failure message, and nothing more.
TEST_F(FileDrop, UnwritablePlaylistIsReported) {
    TreeNode* other = addPlaylistNode("Other", "");
    std::filesystem::remove(playlistPath("Other"));
    std::filesystem::create_directories(playlistPath("Other")); // a folder where the file should be
    form.playlistview_FileDrop(other, DroppedFiles{{songPath("B"), outside}, 0});
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text.rfind("The following error occured while dropping your song(s): '", 0),
              0u);
}

// Copy hands the selected songs' files to other programs, in display order, beside the song clipboard; a
// Copy of nothing leaves the desktop's clipboard alone.
TEST_F(FileDrop, CopyPutsTheFilesOnTheDesktopClipboard) {
    fillLibrary({"B", "C"});
    int n = form.songview.count();
    form.addItem("Q.mp3", "/Jazz", form.songview, RowOptions::library(), n, nullptr);
    selectPositions(form.songview, {1, 3});
    form.focusControl = Pane::songview;
    form.itemcopy_Click();
    ASSERT_EQ(platform.clipboardPuts.size(), 1u);
    EXPECT_EQ(platform.clipboardPuts[0].uriList,
              "file://" + songPath("B") + "\r\nfile://" + songPath("Q", "/Jazz") + "\r\n");
    EXPECT_EQ(platform.clipboardPuts[0].plainText, songPath("B") + "\n" + songPath("Q", "/Jazz"));
    EXPECT_EQ(form.clipboard.names, (std::vector<std::string>{"B", "Q"}));
    form.itemcopy_Click(); // nothing is selected after a Copy
    EXPECT_EQ(platform.clipboardPuts.size(), 1u);
    EXPECT_FALSE(form.clipboard.full);
}

// A drag out of either list offers the files of its selected rows, in display order.
TEST_F(FileDrop, DragOffersTheSelectedFiles) {
    form.songview2_FileDrop(DroppedFiles{{songPath("Q", "/Jazz"), songPath("B")}, 0});
    selectPositions(form.songview2, {2, 3});
    EXPECT_EQ(form.selectedSongFiles(form.songview2),
              (std::vector<std::string>{songPath("Q", "/Jazz"), songPath("B")}));
    EXPECT_TRUE(form.selectedSongFiles(form.songview).empty());
}
