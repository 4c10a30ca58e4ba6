#include "EditingFixture.h"

using namespace tunedeck;
using tunedeck::test::EditingFixture;
using tunedeck::test::readFile;

namespace {

const std::string kPasteFailure = "The following error occured while pasting your song(s): '";

struct SongClipboard : EditingFixture {
    std::vector<std::string> selectedNames(const ListView& list) const {
        std::vector<std::string> out;
        for (const SongRow* row : list.selectedRows())
            out.push_back(row->text);
        return out;
    }
};

} // namespace

// Copy takes the selected rows of the focused list in display order, deselects them, and replaces what
// the clipboard held.
TEST_F(SongClipboard, CopyTakesSelectedRowsAndDeselects) {
    fillLibrary({"A", "B", "C", "D"}, "/Jazz");
    form.clipboard.names = {"old"};
    form.clipboard.tags = {""};
    form.clipboard.isCut = true;
    form.focusControl = Pane::songview;
    selectPositions(form.songview, {4, 2});
    form.itemcopy_Click();
    EXPECT_TRUE(form.clipboard.full);
    EXPECT_FALSE(form.clipboard.isCut);
    EXPECT_EQ(form.clipboard.names, (std::vector<std::string>{"B", "D"}));
    EXPECT_EQ(form.clipboard.tags, (std::vector<std::string>{"/Jazz", "/Jazz"}));
    EXPECT_EQ(form.songview.selectedCount(), 0);
}

// Copy or Cut with nothing selected leaves the clipboard empty.
TEST_F(SongClipboard, NothingSelectedEmptiesClipboard) {
    fillLibrary({"A"});
    showPlaylist("Mix", {"A"});
    for (Pane pane : {Pane::songview, Pane::songview2}) {
        form.clipboard.names = {"A"};
        form.clipboard.tags = {""};
        form.clipboard.full = true;
        form.focusControl = pane;
        if (pane == Pane::songview)
            form.itemcopy_Click();
        else
            form.itemcut_Click();
        EXPECT_FALSE(form.clipboard.full);
        EXPECT_TRUE(form.clipboard.names.empty());
    }
    EXPECT_EQ(readFile(playlistPath("Mix")), linesFor({"A"}));
}

// On the tree, Copy leaves the clipboard as it was.
TEST_F(SongClipboard, CopyOnTreeDoesNothing) {
    fillLibrary({"A"});
    selectPositions(form.songview, {1});
    form.clipboard.names = {"X"};
    form.clipboard.tags = {""};
    form.clipboard.full = true;
    form.focusControl = Pane::playlistview;
    form.itemcopy_Click();
    EXPECT_EQ(form.clipboard.names, std::vector<std::string>{"X"});
    EXPECT_TRUE(form.clipboard.full);
    EXPECT_EQ(form.songview.selectedCount(), 1);
}

// Copied songs pasted with no selected row go after the last row, each time Paste runs, and stay in the
// clipboard.
TEST_F(SongClipboard, CopyThenPasteAppendsAgainAndAgain) {
    fillLibrary({"A", "B", "C"});
    showPlaylist("Mix", {"B"});
    form.focusControl = Pane::songview;
    selectPositions(form.songview, {1, 2, 3});
    form.itemcopy_Click();
    form.focusControl = Pane::songview2;
    form.itempaste_Click();
    form.itempaste_Click();
    EXPECT_TRUE(platform.boxes.empty());
    EXPECT_EQ(names(form.songview2), (std::vector<std::string>{"B", "A", "B", "C", "A", "B", "C"}));
    EXPECT_EQ(numbering(form.songview2).back(), "Key6 007");
    EXPECT_EQ(readFile(playlistPath("Mix")), linesFor({"B", "A", "B", "C", "A", "B", "C"}));
    EXPECT_TRUE(form.clipboard.full);
}

// Cut of rows 2 and 4 renumbers the rest and rewrites the file; pasting before the selected first row
// inserts them there, moves the others on, rewrites the file and empties the clipboard.
TEST_F(SongClipboard, CutThenPasteBeforeSelectedRow) {
    showPlaylist("Mix", {"A", "B", "C", "D", "E"});
    form.focusControl = Pane::songview2;
    selectPositions(form.songview2, {2, 4});
    form.itemcut_Click();
    EXPECT_TRUE(form.clipboard.isCut);
    EXPECT_EQ(form.clipboard.names, (std::vector<std::string>{"B", "D"}));
    EXPECT_EQ(names(form.songview2), (std::vector<std::string>{"A", "C", "E"}));
    EXPECT_EQ(numbering(form.songview2), (std::vector<std::string>{"Key0 001", "Key1 002", "Key2 003"}));
    EXPECT_EQ(readFile(playlistPath("Mix")), linesFor({"A", "C", "E"}));

    selectPositions(form.songview2, {1});
    form.songview2.setCurrent(form.songview2.at(0));
    form.itempaste_Click();
    EXPECT_TRUE(platform.boxes.empty());
    EXPECT_EQ(names(form.songview2), (std::vector<std::string>{"B", "D", "A", "C", "E"}));
    EXPECT_EQ(numbering(form.songview2),
              (std::vector<std::string>{"Key0 001", "Key1 002", "Key2 003", "Key3 004", "Key4 005"}));
    EXPECT_EQ(readFile(playlistPath("Mix")), linesFor({"B", "D", "A", "C", "E"}));
    EXPECT_FALSE(form.clipboard.full);
    EXPECT_TRUE(form.clipboard.names.empty());
    EXPECT_TRUE(form.clipboard.tags.empty());
}

// A current row that is not selected makes Paste append, not insert.
TEST_F(SongClipboard, UnselectedCurrentRowAppends) {
    showPlaylist("Mix", {"A", "B"});
    form.clipboard.names = {"C"};
    form.clipboard.tags = {""};
    form.clipboard.full = true;
    makeSong("C");
    form.focusControl = Pane::playlistview;
    form.songview2.setCurrent(form.songview2.at(0));
    form.itempaste_Click();
    EXPECT_EQ(names(form.songview2), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(readFile(playlistPath("Mix")), linesFor({"A", "B", "C"}));
}

// A clipped song whose file has gone leaves no row and no gap in the keys, inserted or appended; the line an
// append gave it stays in the file, where it went.
TEST_F(SongClipboard, VanishedSongLeavesNoGap) {
    for (bool insert : {true, false}) {
        showPlaylist("Mix", {"A", "B"});
        makeSong("X");
        makeSong("Y");
        form.clipboard.names = {"X", "Gone", "Y"};
        form.clipboard.tags = {"", "", ""};
        form.clipboard.full = true;
        form.focusControl = Pane::songview2;
        form.songview2.clearSelection();
        if (insert) {
            selectPositions(form.songview2, {2});
            form.songview2.setCurrent(form.songview2.at(1));
        }
        form.itempaste_Click();
        const std::vector<std::string> expected = insert ? std::vector<std::string>{"A", "X", "Y", "B"}
                                                         : std::vector<std::string>{"A", "B", "X", "Y"};
        EXPECT_EQ(names(form.songview2), expected) << insert;
        EXPECT_EQ(numbering(form.songview2),
                  (std::vector<std::string>{"Key0 001", "Key1 002", "Key2 003", "Key3 004"}))
            << insert;
        EXPECT_EQ(readFile(playlistPath("Mix")),
                  insert ? linesFor(expected) : linesFor({"A", "B", "X", "Gone", "Y"}))
            << insert;
    }
}

namespace {

struct IdleCase {
    const char* what;
    Pane focus;
    bool full;
    bool group;
    int sortKey;
    int sortOrder;
};

class PasteIdle : public SongClipboard, public testing::WithParamInterface<IdleCase> {};

} // namespace

// Paste does nothing with an empty clipboard, with songview focused, outside a playlist, or while the
// playlist is arranged other than by order ascending.
TEST_P(PasteIdle, ChangesNothing) {
    const IdleCase& c = GetParam();
    showPlaylist("Mix", {"A", "B"});
    if (c.group)
        showGroup({"A", "B"}, "");
    form.songview2.setSortKey(c.sortKey);
    form.songview2.setSortOrder(c.sortOrder);
    form.clipboard.names = {"A"};
    form.clipboard.tags = {""};
    form.clipboard.full = c.full;
    form.focusControl = c.focus;
    form.itempaste_Click();
    EXPECT_EQ(form.songview2.count(), 2) << c.what;
    EXPECT_EQ(readFile(playlistPath("Mix")), linesFor({"A", "B"})) << c.what;
    EXPECT_TRUE(platform.boxes.empty()) << c.what;
}

INSTANTIATE_TEST_SUITE_P(States, PasteIdle,
                         testing::Values(IdleCase{"empty clipboard", Pane::songview2, false, false, 1, 0},
                                         IdleCase{"songview focused", Pane::songview, true, false, 1, 0},
                                         IdleCase{"group shown", Pane::songview2, true, true, 1, 0},
                                         IdleCase{"arranged by name", Pane::songview2, true, false, 0, 0},
                                         IdleCase{"descending", Pane::songview2, true, false, 1, 1}));

// Cut acts only on songview2 showing a playlist while it has the focus.
TEST_F(SongClipboard, CutOnlyInFocusedPlaylist) {
    showPlaylist("Mix", {"A", "B"});
    selectPositions(form.songview2, {1});
    form.focusControl = Pane::songview;
    form.itemcut_Click();
    EXPECT_EQ(form.songview2.count(), 2);
    EXPECT_FALSE(form.clipboard.full);
    showGroup({"A", "B"}, "");
    selectPositions(form.songview2, {1});
    form.focusControl = Pane::songview2;
    form.itemcut_Click();
    EXPECT_EQ(form.songview2.count(), 2);
    EXPECT_FALSE(form.clipboard.full);
}

// A playlist file that cannot be appended to stops Paste before any row and keeps the clipboard.
TEST_F(SongClipboard, PasteIntoUnwritablePlaylistReports) {
    showPlaylist("Mix", {"A"});
    std::filesystem::remove(playlistPath("Mix"));
    std::filesystem::create_directory(playlistPath("Mix"));
    form.clipboard.names = {"A"};
    form.clipboard.tags = {""};
    form.clipboard.full = true;
    form.clipboard.isCut = true;
    form.focusControl = Pane::songview2;
    form.itempaste_Click();
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text,
              kPasteFailure + "Is a directory'\r\rPlease make sure the playlist you are pasting the "
                              "song(s) into exists and is not write protected.");
    EXPECT_EQ(platform.boxes[0].icon, MsgIcon::Exclamation);
    EXPECT_EQ(form.songview2.count(), 1);
    EXPECT_TRUE(form.clipboard.full);
}

// A failed rewrite during Cut shows the paste message with "cutting", says nothing was cut and shows the
// playlist as the file holds it (here a folder, so no rows); the clipboard holds nothing.
TEST_F(SongClipboard, CutRewriteFailureReports) {
    showPlaylist("Mix", {"A", "B"});
    std::filesystem::remove(playlistPath("Mix"));
    std::filesystem::create_directory(playlistPath("Mix"));
    selectPositions(form.songview2, {1});
    form.focusControl = Pane::songview2;
    form.itemcut_Click();
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text.rfind("The following error occured while cutting your song(s): '", 0),
              0u);
    EXPECT_NE(platform.boxes[0].text.find("Nothing was cut: the song(s) are still in the playlist."),
              std::string::npos);
    EXPECT_TRUE(names(form.songview2).empty());
    EXPECT_TRUE(form.clipboard.names.empty());
    EXPECT_FALSE(form.clipboard.full);
}

// Select All then Invert Selection leaves nothing selected; Invert flips each row; the tree is left alone.
TEST_F(SongClipboard, SelectAllAndInvert) {
    fillLibrary({"A", "B", "C"});
    form.focusControl = Pane::songview;
    form.itemselectall_Click();
    EXPECT_EQ(form.songview.selectedCount(), 3);
    form.iteminvertselection_Click();
    EXPECT_EQ(form.songview.selectedCount(), 0);
    selectPositions(form.songview, {2});
    form.iteminvertselection_Click();
    EXPECT_EQ(selectedNames(form.songview), (std::vector<std::string>{"A", "C"}));
    form.focusControl = Pane::playlistview;
    form.itemselectall_Click();
    form.iteminvertselection_Click();
    EXPECT_EQ(selectedNames(form.songview), (std::vector<std::string>{"A", "C"}));
}
