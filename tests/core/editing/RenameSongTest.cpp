#include "EditingFixture.h"

#include <filesystem>

using namespace tunedeck;
using tunedeck::test::EditingFixture;
using tunedeck::test::readFile;

namespace {

namespace fs = std::filesystem;

const std::string kWarning =
    "Warning: If you rename a song, you will have add that song again to any playlist "
    "you have it in.\r\rAre you sure you want to rename this song?";

std::string lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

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

// A rename in songview renames the file in its folder and rekeys the row; the same song shown in
// songview2 keeps its row as it was.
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
    EXPECT_EQ(row->key(), lower(songPath("New", "/Jazz")));
    EXPECT_EQ(form.songview.find(lower(songPath("New", "/Jazz"))), row);
    EXPECT_EQ(form.songview.find(lower(songPath("Old", "/Jazz"))), nullptr);
    EXPECT_EQ(form.songview2.at(0)->text, "Old");
    EXPECT_EQ(readFile(playlistPath("Mix")), linesFor({"Old"}, "/Jazz"));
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
    const SongRow* library = form.songview.find(lower(songPath("New")));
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
    EXPECT_EQ(form.songview.at(0)->key(), lower(songPath("Three")));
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

// A name that is taken, or that would leave the folder, is refused with the list's own message and both
// files stay as they were.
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
                    RefusedCase{Pane::songview2, std::string("a\0b", 3)}, RefusedCase{Pane::songview2, ""}));

// A name differing only in letter case from another song is refused in songview, whose keys ignore case,
// before the file is touched.
TEST_F(RenameSong, CaseTwinOfAnotherSongIsRefused) {
    fillLibrary({"Old", "Taken"});
    form.songview.setCurrent(form.songview.at(0));
    EXPECT_FALSE(rename(Pane::songview, "TAKEN"));
    EXPECT_TRUE(fs::exists(songPath("Old")));
    EXPECT_FALSE(fs::exists(songPath("TAKEN")));
    EXPECT_EQ(platform.boxes.size(), 2u);
}

// A song gone from disk is offered for removal from songview: the message, then the delete question.
TEST_F(RenameSong, MissingFileInSongviewOffersDelete) {
    fillLibrary({"Gone", "Kept"});
    fs::remove(songPath("Gone"));
    form.songview.setCurrent(form.songview.at(0));
    form.songview.setSelected(form.songview.at(0), true);
    platform.answers = {MsgResult::Yes, MsgResult::No};
    EXPECT_FALSE(rename(Pane::songview, "New"));
    ASSERT_EQ(platform.boxes.size(), 3u);
    EXPECT_EQ(platform.boxes[1].text, "The song '" + songPath("Gone") +
                                          "' does not exist.  It will be removed from the list of songs.");
    EXPECT_EQ(platform.boxes[1].title, "Unable to rename song '" + songPath("Gone") + "'");
    EXPECT_EQ(platform.boxes[1].icon, MsgIcon::Exclamation);
    EXPECT_EQ(platform.boxes[2].text, "Are you sure you want to delete 'Gone'?");
    EXPECT_EQ(form.songview.count(), 2);
    EXPECT_FALSE(fs::exists(songPath("New")));
}

// A song gone from disk in a playlist is offered for removal from it; on Yes the playlist loses it.
TEST_F(RenameSong, MissingFileInPlaylistOffersRemoval) {
    showPlaylist("Mix", {"A", "Gone"});
    fs::remove(songPath("Gone"));
    form.songview2.setCurrent(form.songview2.at(1));
    form.songview2.setSelected(form.songview2.at(1), true);
    EXPECT_FALSE(rename(Pane::songview2, "New"));
    ASSERT_EQ(platform.boxes.size(), 3u);
    EXPECT_EQ(platform.boxes[1].text,
              "The song 'Gone.mp3' does not exist.  It will be removed from the playlist 'Mix'");
    EXPECT_EQ(platform.boxes[1].title, "Unable to rename song '" + songPath("Gone") + "'");
    EXPECT_EQ(platform.boxes[2].text, "Are you sure you want to remove 'Gone' from your Playlist 'Mix'?");
    EXPECT_EQ(names(form.songview2), std::vector<std::string>{"A"});
    EXPECT_EQ(readFile(playlistPath("Mix")), linesFor({"A"}));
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
