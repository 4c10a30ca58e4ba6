#include "EditingFixture.h"

#include <sys/stat.h>

using namespace tunedeck;
using tunedeck::test::EditingFixture;
using tunedeck::test::readFile;
using tunedeck::test::writeFile;

namespace {

const std::string kRefused = "Sorry, you can only drag items into a playlist from the list of songs above";

struct DragDrop : EditingFixture {
    // Five songs A..E in songview and a playlist "Mix" of A..E shown in songview2.
    void fiveRowPlaylist() {
        fillLibrary({"A", "B", "C", "D", "E"});
        showPlaylist("Mix", {"A", "B", "C", "D", "E"});
    }
};

struct DragTextCase {
    std::vector<int> selected;
    std::string text;
};

class DragText : public DragDrop, public testing::WithParamInterface<DragTextCase> {};

} // namespace

// Both lists hand over the 1-based display positions of their selected rows, each followed by a comma.
TEST_P(DragText, ListsSelectedPositions) {
    fiveRowPlaylist();
    selectPositions(form.songview, GetParam().selected);
    selectPositions(form.songview2, GetParam().selected);
    EXPECT_EQ(form.songview_OLESetData(), GetParam().text);
    EXPECT_EQ(form.songview2_OLESetData(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Selections, DragText,
                         testing::Values(DragTextCase{{}, ""}, DragTextCase{{1}, "1,"},
                                         DragTextCase{{2, 5}, "2,5,"},
                                         DragTextCase{{1, 2, 3, 4, 5}, "1,2,3,4,5,"}));

// The positions follow the displayed order, not the order rows were added in.
TEST_F(DragDrop, DragTextFollowsDisplayOrder) {
    fillLibrary({"C", "A", "B"});
    form.songview.setSelected(form.songview.at(0), true); // C, added first
    form.songview.setSorted(true);
    EXPECT_EQ(names(form.songview), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(form.songview_OLESetData(), "3,");
}

namespace {

struct GateCase {
    const char* what;
    bool playlist; // otherwise the tag below
    const char* tag;
    bool sorted;
    int sortKey;
    int sortOrder;
    bool open;
};

class DropGate : public DragDrop, public testing::WithParamInterface<GateCase> {};

} // namespace

// Every drag start opens the gate exactly when songview2 shows a playlist arranged by "#" ascending.
TEST_P(DropGate, SetAtEachDragStart) {
    const GateCase& c = GetParam();
    fiveRowPlaylist();
    if (!c.playlist)
        form.songview2.setListTag(c.tag);
    form.songview2.setSorted(false);
    form.songview2.setSortKey(c.sortKey);
    form.songview2.setSortOrder(c.sortOrder);
    form.songview2.setSorted(c.sorted);

    form.clipboard.dropGate = !c.open;
    EXPECT_EQ(form.songview_OLEStartDrag(), Form1::kDropEffectCopy);
    EXPECT_EQ(form.clipboard.dropGate, c.open) << c.what;
    form.clipboard.dropGate = !c.open;
    EXPECT_EQ(form.songview2_OLEStartDrag(), Form1::kDropEffectMove);
    EXPECT_EQ(form.clipboard.dropGate, c.open) << c.what;
}

INSTANTIATE_TEST_SUITE_P(States, DropGate,
                         testing::Values(GateCase{"playlist by order", true, "", true, 1, 0, true},
                                         GateCase{"playlist by order, descending", true, "", true, 1, 1,
                                                  false},
                                         GateCase{"playlist by name", true, "", true, 0, 0, false},
                                         GateCase{"playlist unsorted", true, "", false, 1, 0, false},
                                         GateCase{"group", false, "group", true, 1, 0, false},
                                         GateCase{"nothing", false, "", true, 1, 0, false}));

// The gate stays as the last drag start set it, and starts closed.
TEST_F(DragDrop, GateHoldsUntilNextDragStart) {
    EXPECT_FALSE(form.clipboard.dropGate);
    fiveRowPlaylist();
    form.songview_OLEStartDrag();
    form.songview2.setListTag("group");
    EXPECT_TRUE(form.clipboard.dropGate);
    form.songview2_OLEStartDrag();
    EXPECT_FALSE(form.clipboard.dropGate);
}

// Dragging over a row highlights it; empty space highlights nothing.
TEST_F(DragDrop, DragOverHighlightsRowUnderPointer) {
    fiveRowPlaylist();
    form.songview2_OLEDragOver(2);
    EXPECT_EQ(form.songview2.dropHighlight(), form.songview2.at(2));
    form.songview2_OLEDragOver(-1);
    EXPECT_EQ(form.songview2.dropHighlight(), nullptr);
    form.songview2_OLEDragOver(3);
    form.songview2_OLEDragOver(5);
    EXPECT_EQ(form.songview2.dropHighlight(), nullptr);
}

// A copy drop appends the dragged songs after the last row, numbered on, and their lines to the file;
// the same song may come twice, and the row under the pointer does not matter.
TEST_F(DragDrop, CopyDropAppendsRowsAndLines) {
    fillLibrary({"A", "B", "C"});
    showPlaylist("Mix", {"B", "C"});
    form.songview_OLEStartDrag();
    form.songview2_OLEDragOver(0);
    form.songview2_OLEDragDrop(std::string("1,3,1,"), Form1::kDropEffectCopy);

    EXPECT_TRUE(platform.boxes.empty());
    EXPECT_EQ(names(form.songview2), (std::vector<std::string>{"B", "C", "A", "C", "A"}));
    EXPECT_EQ(numbering(form.songview2),
              (std::vector<std::string>{"Key0 001", "Key1 002", "Key2 003", "Key3 004", "Key4 005"}));
    EXPECT_EQ(readFile(playlistPath("Mix")), linesFor({"B", "C", "A", "C", "A"}));
    EXPECT_EQ(form.songview2.dropHighlight(), nullptr);
}

// A dragged song whose file has gone gets no row, but its line still goes into the file.
TEST_F(DragDrop, CopyDropOfMissingSongAppendsLineOnly) {
    fillLibrary({"A", "B"});
    showPlaylist("Mix", {"B"});
    std::filesystem::remove(songPath("A"));
    form.songview_OLEStartDrag();
    form.songview2_OLEDragDrop(std::string("1,2,"), Form1::kDropEffectCopy);
    EXPECT_EQ(names(form.songview2), (std::vector<std::string>{"B", "B"}));
    EXPECT_EQ(numbering(form.songview2), (std::vector<std::string>{"Key0 001", "Key1 002"}));
    EXPECT_EQ(readFile(playlistPath("Mix")), linesFor({"B", "A", "B"}));
}

// A playlist whose last line has no line end gets one before the appended lines, so no entry is lost.
TEST_F(DragDrop, CopyDropEndsAnUnfinishedLastLine) {
    fillLibrary({"A", "B"});
    showPlaylist("Mix", {"B"});
    writeFile(playlistPath("Mix"), songPath("B"));
    form.songview_OLEStartDrag();
    form.songview2_OLEDragDrop(std::string("1,"), Form1::kDropEffectCopy);
    EXPECT_EQ(readFile(playlistPath("Mix")), linesFor({"B", "A"}));
}

namespace {

struct RefusedCase {
    std::optional<std::string> text;
    int effect;
};

class RefusedDrop : public DragDrop, public testing::WithParamInterface<RefusedCase> {};

} // namespace

// Missing or empty text, and for a copy anything but valid positions in songview, is refused with the
// message; nothing changes and the highlight goes.
TEST_P(RefusedDrop, ShowsMessageAndChangesNothing) {
    fillLibrary({"A", "B", "C"});
    showPlaylist("Mix", {"A", "B", "C"});
    selectPositions(form.songview2, {1});
    form.songview2.setCurrent(form.songview2.at(0));
    form.songview2_OLEStartDrag();
    form.songview2_OLEDragOver(2);
    form.songview2_OLEDragDrop(GetParam().text, GetParam().effect);

    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text, kRefused);
    EXPECT_EQ(platform.boxes[0].icon, MsgIcon::Information);
    EXPECT_EQ(platform.boxes[0].title, "Tunedeck");
    EXPECT_EQ(names(form.songview2), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(readFile(playlistPath("Mix")), linesFor({"A", "B", "C"}));
    EXPECT_EQ(form.songview2.dropHighlight(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, RefusedDrop,
    testing::Values(RefusedCase{std::nullopt, Form1::kDropEffectCopy},
                    RefusedCase{"", Form1::kDropEffectCopy},
                    RefusedCase{std::nullopt, Form1::kDropEffectMove},
                    RefusedCase{"", Form1::kDropEffectMove}, RefusedCase{"hello", Form1::kDropEffectCopy},
                    RefusedCase{"0,", Form1::kDropEffectCopy}, RefusedCase{"4,", Form1::kDropEffectCopy},
                    RefusedCase{"1,x,", Form1::kDropEffectCopy}, RefusedCase{"1, 2,", Form1::kDropEffectCopy},
                    RefusedCase{"99999999999999999999,", Form1::kDropEffectCopy}));

// With the gate closed a drop does nothing at all, even one carrying valid positions.
TEST_F(DragDrop, ClosedGateIgnoresDrops) {
    fillLibrary({"A"});
    showPlaylist("Mix", {"A"});
    form.songview2.setSortKey(0);
    form.songview_OLEStartDrag();
    form.songview2_OLEDragOver(0);
    form.songview2_OLEDragDrop(std::string("1,"), Form1::kDropEffectCopy);
    EXPECT_TRUE(platform.boxes.empty());
    EXPECT_EQ(form.songview2.count(), 1);
    EXPECT_EQ(readFile(playlistPath("Mix")), linesFor({"A"}));
    EXPECT_EQ(form.songview2.dropHighlight(), nullptr);
}

// A gate left open by an earlier drag lets no text into songview2 once it shows a group.
TEST_F(DragDrop, OpenGateRefusesDropOntoGroup) {
    fillLibrary({"A"});
    showPlaylist("Mix", {"A"});
    form.songview_OLEStartDrag();
    showGroup({"A"}, "");
    form.songview2_OLEDragDrop(std::string("1,"), Form1::kDropEffectCopy);
    EXPECT_EQ(platform.texts(), std::vector<std::string>{kRefused});
    EXPECT_EQ(form.songview2.count(), 1);
}

// A playlist file that cannot be appended to shows the paste message and adds no row.
TEST_F(DragDrop, CopyDropIntoUnwritablePlaylistReports) {
    fillLibrary({"A", "B"});
    showPlaylist("Mix", {"A"});
    // A folder where the playlist file should be refuses the append, for root too.
    std::filesystem::remove(playlistPath("Mix"));
    std::filesystem::create_directory(playlistPath("Mix"));
    form.songview_OLEStartDrag();
    form.songview2_OLEDragDrop(std::string("2,"), Form1::kDropEffectCopy);
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(
        platform.boxes[0].text,
        "The following error occured while dropping your song(s): 'Is a directory'\r\rPlease make sure the "
        "playlist you are dropping the song(s) into exists and is not write protected.");
    EXPECT_EQ(platform.boxes[0].icon, MsgIcon::Exclamation);
    EXPECT_EQ(names(form.songview2), (std::vector<std::string>{"A"}));
}

namespace {

struct MoveCase {
    const char* what;
    std::vector<int> selected;
    int focus;  // 1-based
    int target; // 1-based
    std::vector<std::string> order;
    std::vector<std::string> selectedAfter;
};

class MoveDrop : public DragDrop, public testing::WithParamInterface<MoveCase> {};

} // namespace

// A move drop puts the selected rows next to the target, renumbers every row in the new order, keeps the
// moved rows selected, deselects the target and rewrites the file.
TEST_P(MoveDrop, ReordersRenumbersAndRewrites) {
    const MoveCase& c = GetParam();
    fiveRowPlaylist();
    selectPositions(form.songview2, c.selected);
    form.songview2.setCurrent(form.songview2.at(c.focus - 1));
    EXPECT_EQ(form.songview2_OLEStartDrag(), Form1::kDropEffectMove);
    form.songview2_OLEDragOver(c.target - 1);
    form.songview2_OLEDragDrop(form.songview2_OLESetData(), Form1::kDropEffectMove);

    EXPECT_TRUE(platform.boxes.empty()) << c.what;
    EXPECT_EQ(names(form.songview2), c.order) << c.what;
    EXPECT_EQ(numbering(form.songview2),
              (std::vector<std::string>{"Key0 001", "Key1 002", "Key2 003", "Key3 004", "Key4 005"}))
        << c.what;
    std::vector<std::string> selected;
    for (const SongRow* row : form.songview2.selectedRows())
        selected.push_back(row->text);
    EXPECT_EQ(selected, c.selectedAfter) << c.what;
    EXPECT_EQ(readFile(playlistPath("Mix")), linesFor(c.order)) << c.what;
    EXPECT_EQ(form.songview2.dropHighlight(), nullptr);
    EXPECT_TRUE(form.songview2.sorted());
    EXPECT_EQ(form.songview2.sortKey(), 1);
    EXPECT_EQ(form.songview2.sortOrder(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MoveDrop,
    testing::Values(
        MoveCase{"down: 2 and 3 onto 5", {2, 3}, 2, 5, {"A", "D", "E", "B", "C"}, {"B", "C"}},
        MoveCase{"up: 4 and 5 onto 2", {4, 5}, 4, 2, {"A", "D", "E", "B", "C"}, {"D", "E"}},
        MoveCase{"down onto a selected row", {2, 3, 4}, 2, 3, {"A", "C", "B", "D", "E"}, {"B", "D"}},
        MoveCase{"up onto a selected row", {2, 4, 5}, 5, 4, {"A", "B", "C", "E", "D"}, {"B", "E"}},
        MoveCase{"down: rows below the target stay", {1, 5}, 1, 3, {"B", "C", "A", "D", "E"}, {"A", "E"}},
        MoveCase{"up: rows above the target stay", {1, 5}, 5, 3, {"A", "B", "E", "C", "D"}, {"A", "E"}},
        MoveCase{"onto the only selected row", {3}, 3, 3, {"A", "B", "C", "D", "E"}, {}}));

// A move drop released over empty space changes nothing and writes nothing.
TEST_F(DragDrop, MoveDropOverEmptySpaceChangesNothing) {
    fiveRowPlaylist();
    writeFile(playlistPath("Mix"), "untouched");
    selectPositions(form.songview2, {1});
    form.songview2.setCurrent(form.songview2.at(0));
    form.songview2_OLEStartDrag();
    form.songview2_OLEDragOver(-1);
    form.songview2_OLEDragDrop(std::string("1,"), Form1::kDropEffectMove);
    EXPECT_EQ(names(form.songview2), (std::vector<std::string>{"A", "B", "C", "D", "E"}));
    EXPECT_EQ(readFile(playlistPath("Mix")), "untouched");
    EXPECT_TRUE(platform.boxes.empty());
}

// A rewrite that fails (a folder in the playlist's place) says so; the list shows what the playlist holds
// now, which is nothing that can be read.
TEST_F(DragDrop, MoveDropRewriteFailureReports) {
    fiveRowPlaylist();
    std::filesystem::remove(playlistPath("Mix"));
    std::filesystem::create_directory(playlistPath("Mix"));
    selectPositions(form.songview2, {1});
    form.songview2.setCurrent(form.songview2.at(0));
    form.songview2_OLEStartDrag();
    form.songview2_OLEDragOver(2);
    form.songview2_OLEDragDrop(std::string("1,"), Form1::kDropEffectMove);
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text.rfind("The following error occured while moving your song(s): '", 0),
              0u);
    EXPECT_EQ(names(form.songview2), std::vector<std::string>{});
    EXPECT_EQ(form.songview2.dropHighlight(), nullptr);
}
