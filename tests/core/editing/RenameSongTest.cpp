#include "ChildProcess.h"
#include "EditingFixture.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

using namespace tunedeck;
using tunedeck::test::EditingFixture;
using tunedeck::test::readFile;
using tunedeck::test::writeFile;

namespace {

namespace fs = std::filesystem;

const std::string kWarning =
    "Warning: Playlists that name this song are updated.\r\rAre you sure you want to rename this song?";

struct RenameSong : EditingFixture {
    // Ends an in-place edit of the current row of a list with this text.
    bool rename(Pane pane, const std::string& newName, std::string* shown = nullptr) {
        bool cancel = false;
        std::string text = newName;
        form.focusControl = pane;
        if (pane == Pane::songview)
            form.songview_AfterLabelEdit(cancel, text);
        else
            form.songview2_AfterLabelEdit(cancel, text);
        if (shown)
            *shown = text;
        return !cancel;
    }
};

} // namespace

// Rename starts the in-place edit of the focused pane, and only where there is something to edit.
TEST_F(RenameSong, RenameStartsEditOfFocusedPane) {
    fillLibrary({"A"});
    form.itemrename_Click();
    form.focusControl = Pane::songview2;
    form.itemrename_Click(); // no current row there
    form.focusControl = Pane::songview;
    form.songview.setCurrent(form.songview.at(0));
    form.itemrename_Click();
    form.focusControl = Pane::playlistview;
    form.itemrename_Click();
    EXPECT_EQ(platform.labelEdits, (std::vector<Pane>{Pane::songview, Pane::playlistview}));
}

// F2 in a song list edits that list's current row, whichever pane the focus was last reported on.
TEST_F(RenameSong, KeyRenameEditsTheListItCameFrom) {
    fillLibrary({"A"});
    form.focusControl = Pane::playlistview;
    form.startRename(Pane::songview2); // no current row there
    form.startRename(Pane::songview);  // none yet either
    form.songview.setCurrent(form.songview.at(0));
    form.startRename(Pane::songview);
    EXPECT_EQ(platform.labelEdits, (std::vector<Pane>{Pane::songview}));
}

// A rename in songview renames the file in its folder and rekeys the row; the playlist shown in songview2
// names the new file, in its row and in its file.
TEST_F(RenameSong, FromSongviewRenamesFileAndRow) {
    fillLibrary({"Old", "Other"}, "/Jazz");
    showPlaylist("Mix", {"Old"}, "/Jazz");
    form.songview.setCurrent(form.songview.at(0));
    std::string shown;
    EXPECT_TRUE(rename(Pane::songview, "New", &shown));
    EXPECT_EQ(shown, "New");
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text, kWarning);
    EXPECT_EQ(platform.boxes[0].title, "Rename a song");
    EXPECT_EQ(platform.boxes[0].icon, MsgIcon::Question);
    EXPECT_EQ(platform.boxes[0].buttons, MsgButtons::YesNo);
    EXPECT_FALSE(fs::exists(songPath("Old", "/Jazz")));
    EXPECT_TRUE(fs::exists(songPath("New", "/Jazz")));
    const SongRow* row = form.songview.at(0);
    EXPECT_EQ(row->text, "New");
    EXPECT_EQ(row->key(), songPath("New", "/Jazz"));
    EXPECT_EQ(form.songview.find(songPath("New", "/Jazz")), row);
    EXPECT_EQ(form.songview.find(songPath("Old", "/Jazz")), nullptr);
    EXPECT_EQ(form.songview2.at(0)->text, "New");
    EXPECT_EQ(readFile(playlistPath("Mix")), linesFor({"New"}, "/Jazz"));
}

// A rename in songview2 showing a playlist renames the file, updates the songview row and rewrites the
// playlist with the new path in the same place; another playlist keeps the old path.
TEST_F(RenameSong, FromPlaylistRewritesIt) {
    fillLibrary({"A", "Old", "C"});
    showPlaylist("Other", {"Old"});
    showPlaylist("Mix", {"A", "Old", "C"});
    form.songview2.setCurrent(form.songview2.at(1));
    std::string shown;
    EXPECT_TRUE(rename(Pane::songview2, "New", &shown));
    EXPECT_EQ(shown, "New");
    EXPECT_EQ(platform.texts(), std::vector<std::string>{kWarning});
    EXPECT_TRUE(fs::exists(songPath("New")));
    EXPECT_EQ(form.songview2.at(1)->text, "New");
    EXPECT_EQ(numbering(form.songview2), (std::vector<std::string>{"Key0 001", "Key1 002", "Key2 003"}));
    const SongRow* library = form.songview.find(songPath("New"));
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(library->text, "New");
    EXPECT_EQ(readFile(playlistPath("Mix")), linesFor({"A", "New", "C"}));
    EXPECT_EQ(readFile(playlistPath("Other")), linesFor({"Old"}));
}

// A rename in songview2 showing a group writes no playlist, and a song without a songview row is
// renamed all the same.
TEST_F(RenameSong, FromGroupWritesNoPlaylist) {
    showPlaylist("Mix", {"Old"}, "/Rock");
    showGroup({"Old"}, "/Rock");
    form.songview2.setCurrent(form.songview2.at(0));
    EXPECT_TRUE(rename(Pane::songview2, "New"));
    EXPECT_TRUE(fs::exists(songPath("New", "/Rock")));
    EXPECT_EQ(form.songview2.at(0)->text, "New");
    EXPECT_EQ(readFile(playlistPath("Mix")), linesFor({"Old"}, "/Rock"));
}

// After a rename in songview, a second rename from a refilled songview2 still finds the songview row.
TEST_F(RenameSong, SecondRenameFindsRenamedRow) {
    fillLibrary({"One"});
    form.songview.setCurrent(form.songview.at(0));
    ASSERT_TRUE(rename(Pane::songview, "Two"));
    showGroup({"Two"}, "");
    form.songview2.setCurrent(form.songview2.at(0));
    ASSERT_TRUE(rename(Pane::songview2, "Three"));
    EXPECT_EQ(form.songview.at(0)->text, "Three");
    EXPECT_EQ(form.songview.at(0)->key(), songPath("Three"));
}

// Answering No in either list keeps the old name, the file and the playlist.
TEST_F(RenameSong, NoChangesNothing) {
    fillLibrary({"Old"});
    showPlaylist("Mix", {"Old"});
    form.songview.setCurrent(form.songview.at(0));
    form.songview2.setCurrent(form.songview2.at(0));
    for (Pane pane : {Pane::songview, Pane::songview2}) {
        platform.answers.push_back(MsgResult::No);
        EXPECT_FALSE(rename(pane, "New"));
    }
    EXPECT_TRUE(fs::exists(songPath("Old")));
    EXPECT_FALSE(fs::exists(songPath("New")));
    EXPECT_EQ(form.songview.at(0)->text, "Old");
    EXPECT_EQ(form.songview2.at(0)->text, "Old");
    EXPECT_EQ(readFile(playlistPath("Mix")), linesFor({"Old"}));
    EXPECT_EQ(platform.boxes.size(), 2u);
}

namespace {

struct RefusedCase {
    Pane pane;
    std::string name;
};

class RefusedRename : public RenameSong, public testing::WithParamInterface<RefusedCase> {};

} // namespace

// A name that is taken, that would leave the folder, or that holds a line break or another control byte
// is refused with the list's own message, and no file is made, moved or changed.
TEST_P(RefusedRename, KeepsFilesAndName) {
    const RefusedCase& c = GetParam();
    fillLibrary({"Old", "Taken"}, "/Pop");
    fs::create_directories(dir.file("music/Pop/sub"));
    showPlaylist("Mix", {"Old"}, "/Pop");
    form.songview.setCurrent(form.songview.at(0));
    form.songview2.setCurrent(form.songview2.at(0));
    const std::string taken = readFile(songPath("Taken", "/Pop"));
    EXPECT_FALSE(rename(c.pane, c.name));

    ASSERT_EQ(platform.boxes.size(), 2u);
    const auto& box = platform.boxes[1];
    if (c.pane == Pane::songview) {
        EXPECT_EQ(box.text,
                  "An error occured renaming the song 'Old.mp3'.\r\rPlease verify that the file exists, "
                  "and that it is not being played.");
        EXPECT_EQ(box.title, "Error renaming file '" + songPath("Old", "/Pop") + "'");
    } else {
        EXPECT_EQ(box.text,
                  "An error occured renaming the song 'Old.mp3'.  Please verify that the file exists.");
        EXPECT_EQ(box.title, "Error renaming file");
    }
    EXPECT_EQ(box.icon, MsgIcon::Exclamation);
    EXPECT_TRUE(fs::exists(songPath("Old", "/Pop")));
    EXPECT_EQ(readFile(songPath("Taken", "/Pop")), taken);
    EXPECT_EQ(fs::directory_iterator(dir.file("music/Pop/sub")), fs::directory_iterator());
    std::vector<std::string> entries;
    for (const auto& entry : fs::directory_iterator(dir.file("music/Pop")))
        entries.push_back(entry.path().filename().string());
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{"Old.mp3", "Taken.mp3", "sub"}));
    EXPECT_FALSE(fs::exists(dir.file("x.mp3")));
    EXPECT_EQ(form.songview.at(0)->text, "Old");
    EXPECT_EQ(form.songview2.at(0)->text, "Old");
    EXPECT_EQ(readFile(playlistPath("Mix")), linesFor({"Old"}, "/Pop"));
}

INSTANTIATE_TEST_SUITE_P(
    Names, RefusedRename,
    testing::Values(RefusedCase{Pane::songview, "Taken"}, RefusedCase{Pane::songview2, "Taken"},
                    RefusedCase{Pane::songview, ""}, RefusedCase{Pane::songview, "."},
                    RefusedCase{Pane::songview, ".."}, RefusedCase{Pane::songview, "sub/x"},
                    RefusedCase{Pane::songview, "../../x"}, RefusedCase{Pane::songview2, "../../x"},
                    RefusedCase{Pane::songview2, std::string("a\0b", 3)}, RefusedCase{Pane::songview2, ""},
                    RefusedCase{Pane::songview, "two\nlines"}, RefusedCase{Pane::songview2, "two\nlines"},
                    RefusedCase{Pane::songview, "cr\r"}, RefusedCase{Pane::songview2, "\r\nx"},
                    RefusedCase{Pane::songview, "tab\there"}, RefusedCase{Pane::songview2, "bell\x07"},
                    RefusedCase{Pane::songview, "\x1b[1m"}, RefusedCase{Pane::songview2, "del\x7f"},
                    RefusedCase{Pane::songview2, "\x1f"}));

// A name differing only in letter case from another song's names a file of its own: the rename goes ahead
// and the other song keeps its file and row.
TEST_F(RenameSong, CaseTwinOfAnotherSongIsANameOfItsOwn) {
    fillLibrary({"Old", "Taken"});
    fs::resize_file(songPath("Taken"), 5000);
    const std::string taken = readFile(songPath("Taken"));
    form.songview.setCurrent(form.songview.at(0));
    EXPECT_TRUE(rename(Pane::songview, "TAKEN"));
    EXPECT_FALSE(fs::exists(songPath("Old")));
    EXPECT_TRUE(fs::exists(songPath("TAKEN")));
    EXPECT_EQ(readFile(songPath("Taken")), taken);
    EXPECT_EQ(form.songview.find(songPath("TAKEN")), form.songview.at(0));
    EXPECT_EQ(form.songview.find(songPath("Taken")), form.songview.at(1));
    EXPECT_EQ(platform.boxes.size(), 1u);
}

struct EndingCase {
    Pane pane;
    const char* ending;
};

class EndingRename : public RenameSong, public testing::WithParamInterface<EndingCase> {};

// A song keeps its own ending through a rename in either list: its songview row is keyed by, and the shown
// playlist names, the new file with that ending.
TEST_P(EndingRename, KeepsTheSongsEnding) {
    const EndingCase& c = GetParam();
    const std::string ending = c.ending;
    const std::string from = form.settings.musicFilesDir + "/Rock/b" + ending;
    const std::string to = form.settings.musicFilesDir + "/Rock/c" + ending;
    song("Rock/b" + ending);
    const std::string bytes = readFile(from);
    SongRow* library = form.addItem("b" + ending, "/Rock", form.songview, RowOptions::library(), 0, nullptr);
    ASSERT_NE(library, nullptr);
    writeFile(playlistPath("Mix"), from + "\r\n");
    TreeNode* node = form.playlistview.add(nullptr, playlistPath("Mix"), "Mix", 0);
    node->tag = "custom";
    form.playlistview.select(node);
    form.songview2.setListTag(playlistPath("Mix"));
    form.loadPlaylist(playlistPath("Mix"));
    ASSERT_EQ(form.songview2.count(), 1);
    form.songview.setCurrent(library);
    form.songview2.setCurrent(form.songview2.at(0));

    EXPECT_TRUE(rename(c.pane, "c"));
    EXPECT_EQ(platform.texts(), std::vector<std::string>{kWarning});
    EXPECT_EQ(readFile(to), bytes);
    EXPECT_FALSE(fs::exists(from));
    EXPECT_EQ(library->text, "c");
    EXPECT_EQ(library->key(), to);
    EXPECT_EQ(form.songFileName(*library), to);
    EXPECT_EQ(readFile(playlistPath("Mix")), to + "\r\n");
}

INSTANTIATE_TEST_SUITE_P(Endings, EndingRename,
                         testing::Values(EndingCase{Pane::songview, ".MP3"},
                                         EndingCase{Pane::songview2, ".MP3"},
                                         EndingCase{Pane::songview, ".Mp3"},
                                         EndingCase{Pane::songview2, ".mP3"},
                                         EndingCase{Pane::songview2, ".mp3"}));

// A song gone from disk is reported when a rename in songview finds it missing, and only its own row
// leaves the list: no delete question, and other selected songs keep their files.
TEST_F(RenameSong, MissingFileInSongviewRemovesOnlyItsRow) {
    fillLibrary({"Gone", "Kept"});
    fs::remove(songPath("Gone"));
    form.songview.selectAll();
    form.songview.setCurrent(form.songview.at(0));
    EXPECT_FALSE(rename(Pane::songview, "New"));
    ASSERT_EQ(platform.boxes.size(), 2u);
    EXPECT_EQ(platform.boxes[1].text, "The song '" + songPath("Gone") +
                                          "' does not exist.  It will be removed from the list of songs.");
    EXPECT_EQ(platform.boxes[1].title, "Unable to rename song '" + songPath("Gone") + "'");
    EXPECT_EQ(platform.boxes[1].icon, MsgIcon::Exclamation);
    EXPECT_EQ(names(form.songview), std::vector<std::string>{"Kept"});
    EXPECT_TRUE(fs::exists(songPath("Kept")));
    EXPECT_TRUE(platform.trashed.empty());
    EXPECT_FALSE(fs::exists(songPath("New")));
}

// A song gone from disk in a playlist is reported and its row leaves songview2, renumbered, as a new load
// of the playlist would show it; no other song is asked about or touched, and the file keeps its lines.
TEST_F(RenameSong, MissingFileInPlaylistRemovesOnlyItsRow) {
    fillLibrary({"A", "Gone", "C"});
    showPlaylist("Mix", {"A", "Gone", "C"});
    fs::remove(songPath("Gone"));
    form.songview.selectAll();
    form.songview2.selectAll();
    form.songview2.setCurrent(form.songview2.at(1));
    EXPECT_FALSE(rename(Pane::songview2, "New"));
    ASSERT_EQ(platform.boxes.size(), 2u);
    EXPECT_EQ(platform.boxes[1].text,
              "The song 'Gone.mp3' does not exist.  It will be removed from the playlist 'Mix'");
    EXPECT_EQ(platform.boxes[1].title, "Unable to rename song '" + songPath("Gone") + "'");
    EXPECT_EQ(names(form.songview2), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(numbering(form.songview2), (std::vector<std::string>{"Key0 001", "Key1 002"}));
    EXPECT_EQ(readFile(playlistPath("Mix")), linesFor({"A", "Gone", "C"}));
    EXPECT_EQ(form.songview.count(), 3);
    EXPECT_TRUE(fs::exists(songPath("A")));
    EXPECT_TRUE(fs::exists(songPath("C")));
    EXPECT_TRUE(platform.trashed.empty());
}

// A song gone from disk in a group shows the rename error and keeps its name; nothing is removed.
TEST_F(RenameSong, MissingFileInGroupKeepsName) {
    showGroup({"Gone"}, "/Rock");
    fs::remove(songPath("Gone", "/Rock"));
    form.songview2.setCurrent(form.songview2.at(0));
    form.songview2.setSelected(form.songview2.at(0), true);
    EXPECT_FALSE(rename(Pane::songview2, "New"));
    EXPECT_EQ(platform.texts(),
              (std::vector<std::string>{kWarning, "An error occured renaming the song "
                                                  "'Gone.mp3'.  Please verify that the file "
                                                  "exists."}));
    EXPECT_EQ(form.songview2.count(), 1);
}

// A rename in songview2 whose playlist on show cannot be written stands all the same: the file has its new
// name, the row keeps it, and the one message says the song was renamed and the playlist still names the
// old file, never that the rename failed.
TEST_F(RenameSong, FromPlaylistThatCannotBeWrittenStillStands) {
    fillLibrary({"A", "Old"});
    showPlaylist("Mix", {"A", "Old"});
    const std::string before = readFile(playlistPath("Mix"));
    ASSERT_GT(before.size(), 60u);
    form.songview2.setCurrent(form.songview2.at(1));
    const int status = tunedeck::test::underFileSizeLimit(60, [&] {
        const bool stands = rename(Pane::songview2, "New");
        const std::vector<std::string> expected = {
            kWarning,
            "The song 'Old.mp3' was renamed to 'New.mp3', and 0 playlist(s) were updated, but these "
            "playlists could not be changed and still name the old file:\r\rMix: File too large"};
        if (platform.texts() != expected)
            std::fprintf(stderr, "shown: %s\n", platform.texts().back().c_str());
        return stands && platform.texts() == expected && form.songview2.at(1)->text == "New" &&
               form.songview.find(songPath("New")) != nullptr;
    });
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(fs::exists(songPath("Old")));
    EXPECT_TRUE(fs::exists(songPath("New")));
    EXPECT_EQ(readFile(playlistPath("Mix")), before);
}
