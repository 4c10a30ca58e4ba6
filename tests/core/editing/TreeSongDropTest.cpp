#include "EditingFixture.h"

#include "catalogue/NodeKinds.h"

#include <string>
#include <vector>

using namespace tunedeck;
using tunedeck::test::EditingFixture;
using tunedeck::test::readFile;
using tunedeck::test::writeFile;

namespace {

// Songs A, B, C in songview, Q under /Jazz; playlist Mix (A, B) on show; playlist Other (C, LF) beside it.
struct TreeSongDrop : EditingFixture {
    TreeNode* other = nullptr;
    TreeNode* mix = nullptr;

    TreeSongDrop() {
        fillLibrary({"A", "B", "C"});
        fillLibrary({"Q"}, "/Jazz");
        TreeNode* personal = form.playlistview.add(nullptr, kPersonalTag, "Personal Playlists", 0);
        personal->tag = kGroupTag;
        for (const char* name : {"Mix", "Other"}) {
            TreeNode* node = form.playlistview.add(personal, playlistPath(name), name, 0);
            node->tag = kPersonalTag;
        }
        writeFile(playlistPath("Other"), songPath("C") + "\n");
        showPlaylist("Mix", {"A", "B"});
        other = form.playlistview.find(playlistPath("Other"));
        mix = form.playlistview.find(playlistPath("Mix"));
    }

    // A drag from songview (copy) or songview2 (move) of the rows at these 1-based positions onto a node.
    void dragOnto(TreeNode* node, ListView& from, const std::vector<int>& positions) {
        selectPositions(from, positions);
        const bool upper = &from == &form.songview;
        const int effect = upper ? form.songview_OLEStartDrag() : form.songview2_OLEStartDrag();
        form.playlistview_OLEDragDrop(node, upper ? form.songview_OLESetData() : form.songview2_OLESetData(),
                                      effect);
    }
};

} // namespace

// Songs dragged from songview onto a playlist node that is not on show are appended to its file, in their
// display order and in its own line ends; the playlist on show stays as it was.
TEST_F(TreeSongDrop, FromTheSongListOntoAnotherPlaylist) {
    dragOnto(other, form.songview, {4, 2});
    EXPECT_EQ(readFile(playlistPath("Other")),
              songPath("C") + "\n" + songPath("B") + "\n" + songPath("Q", "/Jazz") + "\n");
    EXPECT_EQ(names(form.songview2), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(readFile(playlistPath("Mix")), linesFor({"A", "B"}));
    EXPECT_TRUE(platform.boxes.empty());
}

// Songs dragged out of the playlist on show onto another playlist's node are copied there: they stay in the
// playlist they came from.
TEST_F(TreeSongDrop, FromThePlaylistOntoAnotherPlaylistCopies) {
    dragOnto(other, form.songview2, {2});
    EXPECT_EQ(readFile(playlistPath("Other")), songPath("C") + "\n" + songPath("B") + "\n");
    EXPECT_EQ(names(form.songview2), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(readFile(playlistPath("Mix")), linesFor({"A", "B"}));
    EXPECT_TRUE(platform.boxes.empty());
}

// Dropped onto the node of the playlist on show, the songs come in as rows too, numbered on.
TEST_F(TreeSongDrop, OntoTheShownPlaylistsNodeAddsRows) {
    dragOnto(mix, form.songview, {3});
    EXPECT_EQ(names(form.songview2), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(numbering(form.songview2), (std::vector<std::string>{"Key0 001", "Key1 002", "Key2 003"}));
    EXPECT_EQ(readFile(playlistPath("Mix")), linesFor({"A", "B", "C"}));
}

// Only a playlist node takes songs; text that names no rows of the source is refused with the drop's
// message, and nothing is written.
TEST_F(TreeSongDrop, RefusedDrops) {
    for (TreeNode* node : {form.playlistview.find(kPersonalTag), static_cast<TreeNode*>(nullptr)})
        dragOnto(node, form.songview, {1});
    EXPECT_TRUE(platform.boxes.empty());
    for (const char* text : {"", "9,", "1", "x,"})
        form.playlistview_OLEDragDrop(other, std::string(text), Form1::kDropEffectCopy);
    form.playlistview_OLEDragDrop(other, std::nullopt, Form1::kDropEffectMove);
    form.playlistview_OLEDragDrop(other, std::string("1,"), 0);
    EXPECT_EQ(platform.texts(),
              std::vector<std::string>(
                  6, "Sorry, you can only drag items into a playlist from the list of songs above"));
    EXPECT_EQ(readFile(playlistPath("Other")), songPath("C") + "\n");
}
