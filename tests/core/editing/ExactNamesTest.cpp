#include "CommandFixture.h"

#include "dialogs/frmProperties.h"
#include "metadata/Id3Tag.h"

#include <filesystem>
#include <map>
#include <ostream>
#include <stdexcept>

using namespace tunedeck;
using namespace tunedeck::test;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

namespace fs = std::filesystem;

// Commands a test runs on one chosen song of the library, each from where a user would start it.
class OnOneSong : public CommandFixture {
protected:
    // Songs by their path under music/, each file with bytes of its own so a mix-up shows.
    std::map<std::string, std::string> before;

    void songs(std::initializer_list<std::string> relatives) {
        std::size_t bytes = 4000;
        for (const std::string& r : relatives) {
            LibraryFixture::song(r, bytes);
            bytes += 418;
            before[r] = readFile(music + "/" + r);
        }
        playlist("Mix", {});
        build();
        ASSERT_THAT(platform.boxes, IsEmpty());
        ASSERT_EQ(form.songview.count(), static_cast<int>(relatives.size()));
    }

    SongRow* libraryRow(const std::string& relative) {
        SongRow* row = form.songview.find(music + "/" + relative);
        if (!row)
            throw std::runtime_error("no songview row keyed by " + relative);
        return row;
    }

    void choose(ListView& list, SongRow* row) {
        list.clearSelection();
        list.setSelected(row, true);
        list.setCurrent(row);
    }

    void chooseInLibrary(const std::string& relative) {
        focus(Pane::songview);
        choose(form.songview, libraryRow(relative));
    }

    // Every song but `except` still holds the bytes it was made with.
    void othersUntouched(const std::string& except) {
        for (const auto& [relative, bytes] : before) {
            if (relative != except) {
                EXPECT_EQ(readFile(music + "/" + relative), bytes) << relative;
            }
        }
    }

    // Delete on `relative` in the song list trashes exactly that file and leaves every other song as made.
    void deleteOnly(const std::string& relative) {
        chooseInLibrary(relative);
        form.itemdelete_Click();
        EXPECT_THAT(platform.trashed, ElementsAre(music + "/" + relative));
        EXPECT_FALSE(exists(music + "/" + relative));
        othersUntouched(relative);
    }

    bool renameIn(Pane pane, const std::string& newName) {
        bool cancel = false;
        std::string text = newName;
        focus(pane);
        if (pane == Pane::songview)
            form.songview_AfterLabelEdit(cancel, text);
        else
            form.songview2_AfterLabelEdit(cancel, text);
        return !cancel;
    }

    // Shows Mix holding these songs, in this order, through the tree.
    void showMix(std::initializer_list<std::string> relatives) {
        playlist("Mix", relatives);
        click(playlistNode("Mix"));
        ASSERT_EQ(form.songview2.count(), static_cast<int>(relatives.size()));
    }
};

struct Twins {
    const char* chosen;
    const char* other;
};

void PrintTo(const Twins& t, std::ostream* os) {
    *os << t.chosen << " beside " << t.other;
}

// Two names the file system tells apart by letter case only, in the name or in the ending.
const Twins kTwins[] = {
    {"Rock/Song.mp3", "Rock/song.mp3"},
    {"Rock/song.mp3", "Rock/Song.mp3"},
    {"a.mp3", "a.MP3"},
    {"a.MP3", "a.mp3"},
};

class CaseTwins : public OnOneSong, public ::testing::WithParamInterface<Twins> {
protected:
    std::string chosen = GetParam().chosen;
    std::string other = GetParam().other;

    void SetUp() override { songs({chosen, other, "Rock/Other.mp3"}); }
};

// Case twins are two songs with two rows, each keyed by and naming its own file, with no box at start or
// at Refresh.
TEST_P(CaseTwins, AreTwoSongsWithTwoRows) {
    for (const std::string& r : {chosen, other}) {
        const SongRow* row = libraryRow(r);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->key(), music + "/" + r);
        EXPECT_EQ(form.songFileName(*row), music + "/" + r);
        EXPECT_EQ(row->fileName(), fs::path(r).filename().string());
    }
    form.itemrefresh_Click();
    EXPECT_THAT(platform.boxes, IsEmpty());
    EXPECT_EQ(form.songview.count(), 3);
}

// Delete on one twin trashes exactly that twin's file and removes its row only.
TEST_P(CaseTwins, DeleteTakesOnlyItsOwnFile) {
    deleteOnly(chosen);
    EXPECT_EQ(form.songview.find(music + "/" + chosen), nullptr);
    EXPECT_NE(form.songview.find(music + "/" + other), nullptr);
    EXPECT_EQ(form.songview.count(), 2);
}

// Renaming one twin in the song list moves that twin's file, keeping its ending, and rekeys its row only.
TEST_P(CaseTwins, RenameInSongListMovesOnlyItsOwnFile) {
    chooseInLibrary(chosen);
    const std::string renamed =
        (fs::path(chosen).parent_path() / ("Renamed" + fs::path(chosen).extension().string())).string();
    ASSERT_TRUE(renameIn(Pane::songview, "Renamed"));
    EXPECT_EQ(readFile(music + "/" + renamed), before[chosen]);
    EXPECT_FALSE(exists(music + "/" + chosen));
    othersUntouched(chosen);
    EXPECT_EQ(form.songview.find(music + "/" + renamed), form.songview.current());
    EXPECT_EQ(libraryRow(other)->text, fs::path(other).stem().string());
}

// Renaming one twin in a playlist renames its file, its own song-list row and its own playlist line.
TEST_P(CaseTwins, RenameInPlaylistMovesOnlyItsOwnFile) {
    showMix({other, chosen});
    focus(Pane::songview2);
    choose(form.songview2, form.songview2.at(1));
    ASSERT_TRUE(renameIn(Pane::songview2, "Renamed"));
    const std::string renamed =
        (fs::path(chosen).parent_path() / ("Renamed" + fs::path(chosen).extension().string())).string();
    EXPECT_EQ(readFile(music + "/" + renamed), before[chosen]);
    othersUntouched(chosen);
    EXPECT_NE(form.songview.find(music + "/" + renamed), nullptr);
    EXPECT_EQ(libraryRow(other)->text, fs::path(other).stem().string());
    EXPECT_EQ(lines(lists + "/Mix.m3u"), paths({other, renamed}));
}

// A tag written from the properties of one twin lands in that twin's file only.
TEST_P(CaseTwins, PropertiesWriteOnlyItsOwnFile) {
    chooseInLibrary(chosen);
    platform.onProperties = [this](frmProperties& d) {
        EXPECT_EQ(d.lblfilename, fs::path(chosen).filename().string());
        d.Check1_Click(true);
        d.tagField_Change(frmProperties::TagField::Name, "Twin");
        d.cmdOK_Click();
    };
    form.itemproperties_Click();
    TagInfo tag;
    ASSERT_TRUE(readTag(music + "/" + chosen, tag));
    EXPECT_EQ(tag.title, "Twin");
    othersUntouched(chosen);
    EXPECT_THAT(platform.boxes, IsEmpty());
}

// Play hands over a playlist naming the chosen twin's file.
TEST_P(CaseTwins, PlayNamesItsOwnFile) {
    chooseInLibrary(chosen);
    form.itemopen_Click();
    EXPECT_EQ(readFile(form.tempPlaylistPath), music + "/" + chosen + "\r\n");
    ASSERT_FALSE(platform.shellCalls.empty());
    EXPECT_EQ(platform.shellCalls[0].file, form.tempPlaylistPath);
}

// A twin dragged into a playlist, or copied and pasted there, is written as its own file.
TEST_P(CaseTwins, DragAndPasteWriteItsOwnFile) {
    showMix({});
    chooseInLibrary(chosen);
    form.songview_OLEStartDrag();
    form.songview2_OLEDragDrop(form.songview_OLESetData(), Form1::kDropEffectCopy);
    form.itemcopy_Click();
    focus(Pane::songview2);
    form.songview2.setCurrent(nullptr);
    form.itempaste_Click();
    EXPECT_THAT(platform.boxes, IsEmpty());
    EXPECT_EQ(lines(lists + "/Mix.m3u"), paths({chosen, chosen}));
    ASSERT_EQ(form.songview2.count(), 2);
    for (const SongRow* row : form.songview2.rows())
        EXPECT_EQ(form.songFileName(*row), music + "/" + chosen);
}

INSTANTIATE_TEST_SUITE_P(Names, CaseTwins, ::testing::ValuesIn(kTwins));

// Songs whose names are not UTF-8, beside the two UTF-8 names that look the same on screen.
class RawNames : public OnOneSong {
protected:
    const std::string raw = "caf\xE9.mp3";
    const std::string accented = "caf\xC3\xA9.mp3";
    const std::string replaced = "caf\xEF\xBF\xBD.mp3";
    // What the edit box gives back for the raw name when nothing is typed.
    const std::string shown = "caf\xEF\xBF\xBD";

    void SetUp() override { songs({raw, accented, replaced}); }
};

// Delete hands the trash the raw name's exact bytes and leaves the look-alikes.
TEST_F(RawNames, DeleteTrashesTheExactBytes) {
    deleteOnly(raw);
}

// A playlist line for the raw name holds its exact bytes, and the playlist reads back to that song.
TEST_F(RawNames, PlaylistLinesHoldTheExactBytes) {
    showMix({});
    chooseInLibrary(raw);
    form.songview_OLEStartDrag();
    form.songview2_OLEDragDrop(form.songview_OLESetData(), Form1::kDropEffectCopy);
    EXPECT_EQ(readFile(lists + "/Mix.m3u"), music + "/" + raw + "\r\n");
    click(playlistNode("Mix"));
    ASSERT_EQ(form.songview2.count(), 1);
    EXPECT_EQ(form.songFileName(*form.songview2.at(0)), music + "/" + raw);
}

class RawNameRename : public RawNames, public ::testing::WithParamInterface<Pane> {};

// Renaming the raw name in either list renames exactly that file and rekeys its song-list row; the
// playlist's line then names the new file.
TEST_P(RawNameRename, MovesTheExactFile) {
    const Pane pane = GetParam();
    showMix({raw, accented});
    if (pane == Pane::songview)
        chooseInLibrary(raw);
    else
        choose(form.songview2, form.songview2.at(0));
    ASSERT_TRUE(renameIn(pane, "cafe"));
    EXPECT_EQ(readFile(music + "/cafe.mp3"), before[raw]);
    EXPECT_FALSE(exists(music + "/" + raw));
    othersUntouched(raw);
    EXPECT_NE(form.songview.find(music + "/cafe.mp3"), nullptr);
    EXPECT_EQ(form.songview.find(music + "/" + raw), nullptr);
    EXPECT_EQ(lines(lists + "/Mix.m3u"), paths({"cafe.mp3", accented}));
}

INSTANTIATE_TEST_SUITE_P(Lists, RawNameRename, ::testing::Values(Pane::songview, Pane::songview2));

struct UnchangedCase {
    const char* file;
    const char* edited;
    bool renames;
};

void PrintTo(const UnchangedCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(std::string(c.file)) << " edited to "
        << ::testing::PrintToString(std::string(c.edited));
}

class RawNameEdit : public RawNames, public ::testing::WithParamInterface<UnchangedCase> {};

// An edit that gives back the name as it is shown renames nothing and asks nothing, in either list; an
// edit to another name's look is a rename (here refused, as that name is taken).
TEST_P(RawNameEdit, UnchangedEditRenamesNothing) {
    const UnchangedCase& c = GetParam();
    showMix({c.file});
    for (const Pane pane : {Pane::songview, Pane::songview2}) {
        platform.boxes.clear();
        if (pane == Pane::songview)
            chooseInLibrary(c.file);
        else
            choose(form.songview2, form.songview2.at(0));
        EXPECT_FALSE(renameIn(pane, c.edited));
        EXPECT_EQ(platform.boxes.size(), c.renames ? 2u : 0u) << "the question, then the refusal";
        othersUntouched("");
        EXPECT_EQ(lines(lists + "/Mix.m3u"), paths({c.file}));
    }
}

INSTANTIATE_TEST_SUITE_P(Names, RawNameEdit,
                         ::testing::Values(UnchangedCase{"caf\xE9.mp3", "caf\xEF\xBF\xBD", false},
                                           UnchangedCase{"caf\xEF\xBF\xBD.mp3", "caf\xEF\xBF\xBD", false},
                                           UnchangedCase{"caf\xC3\xA9.mp3", "caf\xC3\xA9", false},
                                           UnchangedCase{"caf\xC3\xA9.mp3", "caf\xEF\xBF\xBD", true}));

} // namespace
