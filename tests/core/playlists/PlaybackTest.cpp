#include "CommandFixture.h"

#include <algorithm>
#include <filesystem>

using namespace tunedeck;
using namespace tunedeck::test;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAreArray;

namespace {

struct ShellCase {
    const char* label;
    std::vector<int> results;       // what "open" and then "play" return
    std::vector<std::string> verbs; // the verbs asked for
    const char* reason;             // nullptr: no message
};

class PlayListResult : public CommandFixture, public ::testing::WithParamInterface<ShellCase> {};

// "open" is tried first and "play" only when it fails; a failure names the reason for the last code.
TEST_P(PlayListResult, RetriesAndExplains) {
    const ShellCase& c = GetParam();
    platform.shellResults.assign(c.results.begin(), c.results.end());

    form.playList("/p/Party.m3u");

    std::vector<std::string> verbs;
    for (const auto& call : platform.shellCalls) {
        verbs.push_back(call.verb);
        EXPECT_EQ(call.file, "/p/Party.m3u");
    }
    EXPECT_EQ(verbs, c.verbs);
    if (c.reason == nullptr) {
        EXPECT_THAT(platform.boxes, IsEmpty());
        return;
    }
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text,
              std::string("An error occured trying to play your song(s) in playlist "
                          "'/p/Party.m3u'\r\rPlease make sure files with the extension "
                          ".m3u are associated with a player in the desktop's default applications; their "
                          "default application now is 'Rhythmbox'.\r\r") +
                  c.reason + ".");
    EXPECT_EQ(platform.boxes[0].title, "Error playing playlist '/p/Party.m3u'");
    EXPECT_EQ(platform.boxes[0].icon, MsgIcon::Information);
    EXPECT_EQ(platform.boxes[0].buttons, MsgButtons::Ok);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, PlayListResult,
    ::testing::Values(
        ShellCase{"Started", {42}, {"open"}, nullptr}, ShellCase{"Just33", {33}, {"open"}, nullptr},
        ShellCase{"PlayAfterOpen", {31, 42}, {"open", "play"}, nullptr},
        ShellCase{"NoAssociation",
                  {31, 31},
                  {"open", "play"},
                  "There is no application associated with the given filename extension"},
        ShellCase{"Missing", {2, 2}, {"open", "play"}, "The specified file was not found"},
        ShellCase{"Denied", {31, 5}, {"open", "play"}, "Access Denied"},
        ShellCase{"OutOfMemory",
                  {0, 0},
                  {"open", "play"},
                  "System is out of memory or executable file was corrupt"},
        ShellCase{
            "Incomplete", {27, 27}, {"open", "play"}, " The filename association is incomplete or invalid"},
        ShellCase{"Just32", {32, 32}, {"open", "play"}, "Required DLL not found"},
        ShellCase{"NoText", {8, 8}, {"open", "play"}, ""},
        ShellCase{"Negative", {-1, -1}, {"open", "play"}, ""}),
    [](const auto& param) { return std::string(param.param.label); });

class PlaybackLibrary : public CommandFixture {
protected:
    std::string party;
    void SetUp() override {
        song("Jazz/A.mp3");
        song("Jazz/Quartet/B.mp3");
        song("Jazz/Quartet/Live/C.mp3");
        song("Pop/D.mp3");
        party = playlist("Party", {"Pop/D.mp3", "Jazz/A.mp3"});
        build();
    }
    std::vector<std::string> temp() { return lines(form.tempPlaylistPath); }
};

// A playlist node plays its own file, loaded or not, and writes no temporary playlist.
TEST_F(PlaybackLibrary, PlaylistNodePlaysItsOwnFile) {
    focus(Pane::playlistview);
    form.playlistview.select(playlistNode("Party"));

    form.playlistview_DblClick();

    ASSERT_EQ(platform.shellCalls.size(), 1u);
    EXPECT_EQ(platform.shellCalls[0].verb, "open");
    EXPECT_EQ(platform.shellCalls[0].file, party);
    EXPECT_FALSE(exists(form.tempPlaylistPath));
}

// Heading nodes never play, with or without children.
TEST_F(PlaybackLibrary, HeadingNodesDoNotPlay) {
    for (const char* key : {"group", "custom", "Level1", "Level2", "Level3"}) {
        click(node(key));
        form.playlistview_DblClick();
        int enter = 13;
        form.playlistview_KeyPress(enter);
        EXPECT_EQ(enter, 0) << key;
    }
    EXPECT_THAT(platform.shellCalls, IsEmpty());
}

// A folder node plays what songview2 shows for it, in key (walk) order, through the temporary playlist.
TEST_F(PlaybackLibrary, FolderNodePlaysItsSongsInKeyOrder) {
    click(folderNode("/Jazz"));
    ASSERT_EQ(form.songview2.count(), 3);
    form.songview2.setSortKey(0);
    form.songview2.setSortOrder(1);
    form.songview2.setSorted(true); // shown C, B, A

    int enter = 13;
    form.playlistview_KeyPress(enter);

    EXPECT_EQ(enter, 0);
    ASSERT_EQ(platform.shellCalls.size(), 1u);
    EXPECT_EQ(platform.shellCalls[0].file, form.tempPlaylistPath);
    EXPECT_THAT(temp(),
                ElementsAreArray(paths({"Jazz/A.mp3", "Jazz/Quartet/B.mp3", "Jazz/Quartet/Live/C.mp3"})));
}

// Characters other than Enter pass through the tree untouched and play nothing.
TEST_F(PlaybackLibrary, OtherCharactersPassThrough) {
    click(playlistNode("Party"));
    int letter = 'a';
    form.playlistview_KeyPress(letter);
    EXPECT_EQ(letter, 'a');
    EXPECT_THAT(platform.shellCalls, IsEmpty());
}

// Play in a list writes the selected rows in displayed order and replaces what temp.m3u held.
TEST_F(PlaybackLibrary, ListPlaysSelectedRowsInDisplayedOrder) {
    writeFile(form.tempPlaylistPath, "old content that must go\r\n");
    focus(Pane::songview);
    form.songview.setSortKey(0);
    form.songview.setSortOrder(1);
    form.songview.setSorted(true); // D, C, B, A
    select(form.songview, {"A", "D", "B"});

    form.songview_KeyDown(13);

    EXPECT_THAT(temp(), ElementsAreArray(paths({"Pop/D.mp3", "Jazz/Quartet/B.mp3", "Jazz/A.mp3"})));
    ASSERT_EQ(platform.shellCalls.size(), 1u);
    EXPECT_EQ(platform.shellCalls[0].file, form.tempPlaylistPath);
}

// Enter with no selected row hands an empty temporary playlist over.
TEST_F(PlaybackLibrary, EnterWithoutSelectionPlaysAnEmptyList) {
    click(playlistNode("Party"));
    focus(Pane::songview2);
    form.songview2.clearSelection();

    form.songview2_KeyDown(13);

    EXPECT_TRUE(exists(form.tempPlaylistPath));
    EXPECT_EQ(readFile(form.tempPlaylistPath), "");
    EXPECT_EQ(platform.shellCalls.size(), 1u);
}

// A double-click plays only when the current row is selected, and then plays the whole selection.
TEST_F(PlaybackLibrary, DoubleClickNeedsASelectedCurrentRow) {
    focus(Pane::songview);
    select(form.songview, {"A", "B", "C"});
    form.songview.setCurrent(row(form.songview, "D"));
    form.songview_DblClick();
    EXPECT_THAT(platform.shellCalls, IsEmpty());

    form.songview.setCurrent(nullptr);
    form.songview_DblClick();
    EXPECT_THAT(platform.shellCalls, IsEmpty());

    form.songview.setCurrent(row(form.songview, "B"));
    form.songview_DblClick();
    EXPECT_EQ(platform.shellCalls.size(), 1u);
    EXPECT_EQ(temp().size(), 3u);
}

// Random Play writes exactly the selected songs, each once, and over many runs in more than one order.
TEST_F(PlaybackLibrary, RandomPlayWritesEachChosenSongOnce) {
    focus(Pane::songview);
    select(form.songview, {"A", "B", "D"});
    const std::vector<std::string> chosen = paths({"Jazz/A.mp3", "Jazz/Quartet/B.mp3", "Pop/D.mp3"});
    std::vector<std::vector<std::string>> seen;
    for (int run = 0; run < 40; ++run) {
        form.itemrandom_Click();
        const std::vector<std::string> written = temp();
        EXPECT_THAT(written, UnorderedElementsAreArray(chosen));
        if (std::find(seen.begin(), seen.end(), written) == seen.end())
            seen.push_back(written);
    }
    EXPECT_GT(seen.size(), 1u);
    EXPECT_EQ(platform.shellCalls.size(), 40u);
}

// With the tree focused Random Play takes every row of songview2, selected or not; an empty list plays
// nothing and writes nothing.
TEST_F(PlaybackLibrary, RandomPlayFromTheTree) {
    click(node("custom"));
    ASSERT_EQ(form.songview2.count(), 0);
    form.itemrandom_Click();
    EXPECT_THAT(platform.shellCalls, IsEmpty());
    EXPECT_FALSE(exists(form.tempPlaylistPath));

    click(playlistNode("Party"));
    form.songview2.clearSelection();
    form.itemrandom_Click();
    EXPECT_THAT(temp(), UnorderedElementsAreArray(paths({"Pop/D.mp3", "Jazz/A.mp3"})));
    EXPECT_EQ(platform.shellCalls.size(), 1u);
}

// A temporary playlist that cannot be written is reported, naming it and that nothing was played; nothing
// is handed over.
TEST_F(PlaybackLibrary, UnwritableTemporaryPlaylistHandsNothingOver) {
    form.tempPlaylistPath = dir.file("no-such-folder/temp.m3u");
    focus(Pane::songview);
    select(form.songview, {"A"});
    form.itemopen_Click();
    form.itemrandom_Click();
    click(folderNode("/Pop"));
    form.itemopen_Click();

    EXPECT_THAT(platform.shellCalls, IsEmpty());
    ASSERT_EQ(platform.boxes.size(), 3u);
    for (const auto& box : platform.boxes) {
        EXPECT_EQ(box.text, "The following error occured while writing your song(s) to play into '" +
                                form.tempPlaylistPath +
                                "': 'No such file or directory'\r\rNothing was played.");
        EXPECT_EQ(box.icon, MsgIcon::Exclamation);
        EXPECT_EQ(box.title, "Tunedeck");
    }
}

// A playlist node whose file went missing is still handed over; the shell's "file not found" is reported.
TEST_F(PlaybackLibrary, MissingPlaylistFileReportsTheShellsReason) {
    std::filesystem::remove(party);
    platform.shellResults = {2, 2};
    focus(Pane::playlistview);
    form.playlistview.select(playlistNode("Party"));

    form.itemopen_Click();

    ASSERT_EQ(platform.shellCalls.size(), 2u);
    ASSERT_EQ(platform.boxes.size(), 1u);
    const std::string& text = platform.boxes[0].text;
    EXPECT_TRUE(text.ends_with("\r\rThe specified file was not found.")) << text;
}

} // namespace
