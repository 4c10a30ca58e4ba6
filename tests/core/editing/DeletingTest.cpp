#include "CommandFixture.h"

#include <algorithm>
#include <filesystem>

using namespace tunedeck;
using namespace tunedeck::test;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

class Deleting : public CommandFixture {
protected:
    std::string party;

    // Five songs, a playlist of all five shown in songview2.
    void SetUp() override {
        for (const char* s : {"Rock/A.mp3", "Rock/B.mp3", "Rock/C.mp3", "Rock/D.mp3", "Rock/E.mp3"})
            song(s);
        party = playlist("Party", {"Rock/A.mp3", "Rock/B.mp3", "Rock/C.mp3", "Rock/D.mp3", "Rock/E.mp3"});
        playlist("Quiet", {"Rock/E.mp3"});
        build();
        click(playlistNode("Party"));
        ASSERT_EQ(form.songview2.count(), 5);
    }
};

struct ConfirmCase {
    const char* label;
    Pane pane;
    std::vector<std::string> selected; // rows of the pane's list; empty for the tree
    const char* title;
    const char* prompt;
    MsgButtons buttons; // the trash gives a deleted file back; nothing gives removed lines back
};

class DeleteConfirmation : public Deleting, public ::testing::WithParamInterface<ConfirmCase> {};

// Every case asks its own question under its own title, a removal with No as its default, and No changes
// nothing on disk or on screen.
TEST_P(DeleteConfirmation, AsksAndNoChangesNothing) {
    const ConfirmCase& c = GetParam();
    focus(c.pane);
    if (c.pane != Pane::playlistview) {
        ListView& list = c.pane == Pane::songview ? form.songview : form.songview2;
        list.clearSelection();
        for (const std::string& name : c.selected)
            list.setSelected(row(list, name), true);
    }
    const std::string before = readFile(party);
    platform.answers = {MsgResult::No};

    form.itemdelete_Click();

    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text, c.prompt);
    EXPECT_EQ(platform.boxes[0].title, c.title);
    EXPECT_EQ(platform.boxes[0].icon, MsgIcon::Question);
    EXPECT_EQ(platform.boxes[0].buttons, c.buttons);
    EXPECT_EQ(readFile(party), before);
    EXPECT_EQ(form.songview.count(), 5);
    EXPECT_EQ(form.songview2.count(), 5);
    EXPECT_NE(playlistNode("Party"), nullptr);
    for (const char* s : {"A", "B", "C", "D", "E"})
        EXPECT_TRUE(exists(music + "/Rock/" + s + ".mp3"));
    EXPECT_THAT(platform.trashed, IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DeleteConfirmation,
    ::testing::Values(ConfirmCase{"Playlist",
                                  Pane::playlistview,
                                  {},
                                  "Confirm Playlist Delete",
                                  "Are you sure you want to delete the playlist 'Party'?",
                                  MsgButtons::YesNo},
                      ConfirmCase{"OneSong",
                                  Pane::songview,
                                  {"B"},
                                  "Confirm Song Delete",
                                  "Are you sure you want to delete 'B'?",
                                  MsgButtons::YesNo},
                      ConfirmCase{"Songs",
                                  Pane::songview,
                                  {"B", "D"},
                                  "Confirm Multiple Song Delete",
                                  "Are you sure you want to delete these 2 songs?",
                                  MsgButtons::YesNo},
                      ConfirmCase{"OneRow",
                                  Pane::songview2,
                                  {"C"},
                                  "Confirm Song Remove",
                                  "Are you sure you want to remove 'C' from your Playlist 'Party'?",
                                  MsgButtons::YesNoDefaultNo},
                      ConfirmCase{"Rows",
                                  Pane::songview2,
                                  {"A", "C", "E"},
                                  "Confirm Multiple Song Remove",
                                  "Are you sure you want to remove these 3 songs from your Playlist 'Party'?",
                                  MsgButtons::YesNoDefaultNo}),
    [](const auto& param) { return std::string(param.param.label); });

// Deleting songs takes their files to the trash and their rows out of songview; playlists keep their lines.
TEST_F(Deleting, SongsGoToTheTrashAndPlaylistsKeepThem) {
    focus(Pane::songview);
    select(form.songview, {"B", "D"});
    const std::string before = readFile(party);

    form.itemdelete_Click();

    EXPECT_THAT(platform.trashed, testing::UnorderedElementsAreArray(paths({"Rock/B.mp3", "Rock/D.mp3"})));
    EXPECT_FALSE(exists(music + "/Rock/B.mp3"));
    EXPECT_FALSE(exists(music + "/Rock/D.mp3"));
    EXPECT_TRUE(exists(music + "/Rock/A.mp3"));
    EXPECT_EQ(form.songview.count(), 3);
    EXPECT_EQ(form.songview.find(music + "/rock/b.mp3"), nullptr);
    EXPECT_EQ(form.StatusBar1.panelText(1).substr(0, 10), "3 Song(s) ");
    EXPECT_EQ(readFile(party), before);
    EXPECT_EQ(form.songview2.count(), 5);
    EXPECT_EQ(platform.boxes.size(), 1u);
}

struct TrashRefusalCase {
    const char* label;
    Pane pane;
    std::vector<std::string> selected; // songs of songview; empty for the shown playlist in the tree
    std::vector<std::string> refused;  // of those, the ones the trash refuses; empty: it refuses every one
    MsgResult answer;                  // to the one "cannot be moved to the trash" question
    const char* question;              // that question
    MsgButtons buttons;
    std::vector<std::string> kept; // files (by shown name) that must still be there
};

class TrashRefusal : public Deleting, public ::testing::WithParamInterface<TrashRefusalCase> {};

// Where the trash cannot take files, the user is asked once, for the one file or for the whole batch,
// before they are deleted for good, with No as the default; only Yes (Yes to all) deletes them, and the
// files the trash took are gone with their rows whatever the answer.
TEST_P(TrashRefusal, AsksOnceBeforeDeletingForGood) {
    const TrashRefusalCase& c = GetParam();
    const bool playlistCase = c.pane == Pane::playlistview;
    const std::vector<std::string> files = playlistCase ? std::vector<std::string>{"Party"} : c.selected;
    if (c.refused.empty())
        platform.trashWorks = false;
    for (const std::string& name : c.refused)
        platform.trashRefuses.insert(music + "/Rock/" + name + ".mp3");
    focus(c.pane);
    form.songview.clearSelection();
    for (const std::string& name : c.selected)
        form.songview.setSelected(row(form.songview, name), true);
    platform.answers = {MsgResult::Yes, c.answer};

    form.itemdelete_Click();

    ASSERT_EQ(platform.boxes.size(), 2u);
    const FakePlatform::Box& box = platform.boxes[1];
    EXPECT_EQ(box.text, c.question);
    EXPECT_EQ(box.buttons, c.buttons);
    EXPECT_EQ(box.icon, MsgIcon::Exclamation);
    EXPECT_EQ(box.title, "Tunedeck");
    const std::vector<std::string> rows = names(form.songview);
    for (const std::string& name : files) {
        const bool kept = std::find(c.kept.begin(), c.kept.end(), name) != c.kept.end();
        if (playlistCase) {
            EXPECT_EQ(exists(party), kept);
            EXPECT_EQ(playlistNode("Party") != nullptr, kept);
        } else {
            EXPECT_EQ(exists(music + "/Rock/" + name + ".mp3"), kept) << name;
            EXPECT_EQ(std::count(rows.begin(), rows.end(), name), kept ? 1 : 0) << name;
        }
    }
    if (playlistCase && !c.kept.empty()) {
        EXPECT_EQ(form.songview2.listTag(), party);
        EXPECT_EQ(form.songview2.count(), 5);
    }
    const std::size_t songsGone = playlistCase ? 0 : files.size() - c.kept.size();
    EXPECT_EQ(rows.size(), 5 - songsGone);
}

constexpr const char* kOneC = "'C.mp3' cannot be moved to the trash. Delete it permanently?";
constexpr const char* kThree = "These 3 songs cannot be moved to the trash. Delete them permanently?";

INSTANTIATE_TEST_SUITE_P(
    Cases, TrashRefusal,
    ::testing::Values(
        TrashRefusalCase{
            "SongYes", Pane::songview, {"C"}, {}, MsgResult::Yes, kOneC, MsgButtons::YesNoDefaultNo, {}},
        TrashRefusalCase{
            "SongNo", Pane::songview, {"C"}, {}, MsgResult::No, kOneC, MsgButtons::YesNoDefaultNo, {"C"}},
        TrashRefusalCase{"SongsYesToAll",
                         Pane::songview,
                         {"B", "C", "D"},
                         {},
                         MsgResult::YesToAll,
                         kThree,
                         MsgButtons::YesToAllNoCancel,
                         {}},
        TrashRefusalCase{"SongsNo",
                         Pane::songview,
                         {"B", "C", "D"},
                         {},
                         MsgResult::No,
                         kThree,
                         MsgButtons::YesToAllNoCancel,
                         {"B", "C", "D"}},
        TrashRefusalCase{"SongsCancel",
                         Pane::songview,
                         {"B", "C", "D"},
                         {},
                         MsgResult::Cancel,
                         kThree,
                         MsgButtons::YesToAllNoCancel,
                         {"B", "C", "D"}},
        // The trash takes two of three: the one it refuses is asked about alone, by name.
        TrashRefusalCase{"OneOfThreeNo",
                         Pane::songview,
                         {"B", "C", "D"},
                         {"C"},
                         MsgResult::No,
                         kOneC,
                         MsgButtons::YesNoDefaultNo,
                         {"C"}},
        TrashRefusalCase{"PlaylistYes",
                         Pane::playlistview,
                         {},
                         {},
                         MsgResult::Yes,
                         "'Party.m3u' cannot be moved to the trash. Delete it permanently?",
                         MsgButtons::YesNoDefaultNo,
                         {}},
        TrashRefusalCase{"PlaylistNo",
                         Pane::playlistview,
                         {},
                         {},
                         MsgResult::No,
                         "'Party.m3u' cannot be moved to the trash. Delete it permanently?",
                         MsgButtons::YesNoDefaultNo,
                         {"Party"}}),
    [](const auto& param) { return std::string(param.param.label); });

struct ReturnCase {
    const char* label;
    Pane pane;
    std::vector<std::string> selected; // rows of the pane's list; empty for the tree
};

class ReturnAlone : public Deleting, public ::testing::WithParamInterface<ReturnCase> {};

// Delete, Return, Return on a volume without a trash deletes nothing for good, whatever is selected:
// every file and every playlist line stays.
TEST_P(ReturnAlone, NeverDeletesForGood) {
    const ReturnCase& c = GetParam();
    platform.trashWorks = false;
    platform.answerWithReturn = true;
    focus(c.pane);
    if (c.pane != Pane::playlistview) {
        ListView& list = c.pane == Pane::songview ? form.songview : form.songview2;
        list.clearSelection();
        for (const std::string& name : c.selected)
            list.setSelected(row(list, name), true);
    }
    const std::string before = readFile(party);

    if (c.pane == Pane::songview)
        form.songview_KeyDown(46);
    else if (c.pane == Pane::songview2)
        form.songview2_KeyDown(46);
    else
        form.playlistview_KeyDown(46);

    EXPECT_LE(platform.boxes.size(), 2u);
    for (const char* s : {"A", "B", "C", "D", "E"})
        EXPECT_TRUE(exists(music + "/Rock/" + s + ".mp3")) << s;
    EXPECT_EQ(readFile(party), before);
    EXPECT_EQ(form.songview.count(), 5);
    EXPECT_EQ(form.songview2.count(), 5);
    EXPECT_NE(playlistNode("Party"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReturnAlone,
                         ::testing::Values(ReturnCase{"OneSong", Pane::songview, {"B"}},
                                           ReturnCase{"AllSongs", Pane::songview, {"A", "B", "C", "D", "E"}},
                                           ReturnCase{"Playlist", Pane::playlistview, {}},
                                           ReturnCase{"PlaylistRows", Pane::songview2, {"A", "C"}}),
                         [](const auto& param) { return std::string(param.param.label); });

// A song whose file has already gone loses its row without complaint.
TEST_F(Deleting, SongAlreadyGoneLosesItsRow) {
    std::filesystem::remove(music + "/Rock/A.mp3");
    focus(Pane::songview);
    select(form.songview, {"A"});

    form.itemdelete_Click();

    EXPECT_EQ(form.songview.count(), 4);
    EXPECT_THAT(platform.trashed, IsEmpty());
    EXPECT_EQ(platform.boxes.size(), 1u);
}

// Removing rows 2 and 4 renumbers the rest 1..3 with consecutive keys and writes them back in that order,
// whatever arrangement the list had.
TEST_F(Deleting, RemovingRowsRenumbersAndRewritesThePlaylist) {
    focus(Pane::songview2);
    form.songview2.setSortKey(0);
    form.songview2.setSortOrder(1); // by name, descending
    select(form.songview2, {"B", "D"});

    form.itemdelete_Click();

    EXPECT_TRUE(form.songview2.sorted());
    EXPECT_EQ(form.songview2.sortKey(), 1);
    EXPECT_EQ(form.songview2.sortOrder(), 0);
    EXPECT_THAT(names(form.songview2), ElementsAre("A", "C", "E"));
    for (int p = 0; p < 3; ++p) {
        EXPECT_EQ(form.songview2.at(p)->key(), "Key" + std::to_string(p));
        EXPECT_EQ(form.songview2.at(p)->subItem(1), "00" + std::to_string(p + 1));
    }
    EXPECT_THAT(lines(party), ElementsAreArray(paths({"Rock/A.mp3", "Rock/C.mp3", "Rock/E.mp3"})));
    EXPECT_EQ(form.StatusBar1.panelText(2).substr(0, 20), "3 Song(s) in 'Party'");
    // Removing from a playlist never touches a song file.
    EXPECT_TRUE(exists(music + "/Rock/B.mp3"));
    EXPECT_THAT(platform.trashed, IsEmpty());
}

// Removing every row leaves an empty playlist file and its node.
TEST_F(Deleting, RemovingEveryRowLeavesAnEmptyPlaylist) {
    focus(Pane::songview2);
    form.songview2.selectAll();

    form.itemdelete_Click();

    EXPECT_EQ(form.songview2.count(), 0);
    EXPECT_TRUE(exists(party));
    EXPECT_EQ(readFile(party), "");
    EXPECT_NE(playlistNode("Party"), nullptr);
}

// The Delete key with nothing selected, or in songview2 showing a group or nothing, does nothing at all.
TEST_F(Deleting, DeleteKeyWithoutATargetDoesNothing) {
    focus(Pane::songview);
    form.songview.clearSelection();
    form.songview_KeyDown(46);

    click(folderNode("/Rock"));
    ASSERT_EQ(form.songview2.listTag(), "group");
    focus(Pane::songview2);
    form.songview2.selectAll();
    form.songview2_KeyDown(46);

    click(node("group"));
    ASSERT_EQ(form.songview2.listTag(), "");
    focus(Pane::songview2);
    form.songview2_KeyDown(46);

    EXPECT_THAT(platform.boxes, IsEmpty());
    EXPECT_EQ(form.songview.count(), 5);
    for (const char* s : {"A", "B", "C", "D", "E"})
        EXPECT_TRUE(exists(music + "/Rock/" + s + ".mp3"));
}

// Deleting the shown playlist removes its file and node, and songview2 then shows the node selected next.
TEST_F(Deleting, DeletingTheShownPlaylistShowsTheNextNode) {
    focus(Pane::playlistview);

    form.itemdelete_Click();

    EXPECT_FALSE(exists(party));
    EXPECT_THAT(platform.trashed, ElementsAre(party));
    EXPECT_EQ(playlistNode("Party"), nullptr);
    TreeNode* quiet = playlistNode("Quiet");
    ASSERT_NE(quiet, nullptr);
    EXPECT_EQ(form.playlistview.selectedItem(), quiet);
    EXPECT_EQ(form.currentNode, quiet);
    EXPECT_EQ(form.songview2.listTag(), quiet->key());
    EXPECT_THAT(names(form.songview2), ElementsAre("E"));
}

// Deleting a playlist chosen with the keyboard, while another is shown, shows that other one again.
TEST_F(Deleting, DeletingAnUnshownPlaylistReopensTheShownOne) {
    click(playlistNode("Quiet"));
    form.playlistview.select(playlistNode("Party")); // moved to, not opened

    form.itemdelete_Click();

    EXPECT_EQ(playlistNode("Party"), nullptr);
    EXPECT_EQ(form.playlistview.selectedItem(), playlistNode("Quiet"));
    EXPECT_EQ(form.songview2.listTag(), playlistNode("Quiet")->key());
    EXPECT_THAT(names(form.songview2), ElementsAre("E"));
}

// Deleting a playlist the keyboard moved to, while one further on is shown, leaves no node marked as shown
// but the one opened next: the one shown before opens again at a click.
TEST_F(Deleting, DeletingAnUnshownPlaylistLeavesNoStaleShownNode) {
    const std::string zed = playlist("Zed", {"Rock/D.mp3"});
    TreeNode* last = form.playlistview.add(node("custom"), zed, "Zed", 0);
    last->tag = "custom";
    click(last);
    TreeNode* first = node("custom")->children().front().get();
    form.playlistview.select(first); // moved to, not opened
    const std::string gone = first->key();

    form.itemdelete_Click();

    ASSERT_EQ(node(gone), nullptr);
    TreeNode* opened = form.playlistview.selectedItem();
    ASSERT_NE(opened, last);
    for (const auto& child : node("custom")->children())
        EXPECT_EQ(child->expanded(), child.get() == opened) << child->text;
    click(last);
    EXPECT_EQ(form.songview2.listTag(), zed);
    EXPECT_THAT(names(form.songview2), ElementsAre("D"));
}

// Removing rows names the playlist they are removed from, even when the selection has moved on.
TEST_F(Deleting, RemovalNamesTheShownPlaylist) {
    form.playlistview.select(playlistNode("Quiet")); // moved to, not opened
    focus(Pane::songview2);
    select(form.songview2, {"A"});
    platform.answers = {MsgResult::No};

    form.itemdelete_Click();

    EXPECT_EQ(platform.texts(),
              std::vector<std::string>{"Are you sure you want to remove 'A' from your Playlist 'Party'?"});
}

// Deleting the last playlist shows the emptied "Personal Playlists" heading, though its branch was open.
TEST_F(Deleting, DeletingTheLastPlaylistShowsTheHeading) {
    form.playlistview.setExpanded(node("custom"), true);
    focus(Pane::playlistview);
    form.playlistview.select(playlistNode("Quiet"));
    form.itemdelete_Click();
    click(playlistNode("Party"));

    form.itemdelete_Click();

    EXPECT_FALSE(node("custom")->hasChildren());
    EXPECT_EQ(form.playlistview.selectedItem(), node("custom"));
    EXPECT_EQ(form.currentNode, node("custom"));
    EXPECT_EQ(form.songview2.listTag(), "group");
    EXPECT_EQ(form.songview2.count(), 0);
    EXPECT_EQ(form.StatusBar1.panelText(2), "0 Song(s) in 'Personal Playlists' (0:00)");
}

// A playlist that cannot be written back reports the delete failure; the list shows what the file holds
// (here a folder, so no rows), never rows removed that the file still has.
TEST_F(Deleting, FailedWriteBackIsReported) {
    std::filesystem::remove(party);
    std::filesystem::create_directory(party); // a folder where the file should be
    focus(Pane::songview2);
    select(form.songview2, {"A"});

    form.itemdelete_Click();

    ASSERT_EQ(platform.boxes.size(), 2u);
    const std::string& text = platform.boxes[1].text;
    EXPECT_EQ(text.rfind("The following error occured while trying to delete your song/playlist: '", 0), 0u)
        << text;
    EXPECT_NE(
        text.find(
            "'\r\rPlease make sure the song(s)/playlist(s) you want to delete are in existance, and are "
            "not write protected."),
        std::string::npos)
        << text;
    EXPECT_EQ(platform.boxes[1].icon, MsgIcon::Exclamation);
    EXPECT_EQ(platform.boxes[1].title, "Tunedeck");
    EXPECT_EQ(form.songview2.count(), 0);
}

using DeletingCase = CommandFixture;

// Removal writes the file the rows came from, even when its extension is not in lower case.
TEST_F(DeletingCase, RemovalWritesTheFileTheRowsCameFrom) {
    song("A.mp3");
    song("B.mp3");
    const std::string loud = lists + "/Loud.M3U";
    writeFile(loud, music + "/A.mp3\r\n" + music + "/B.mp3\r\n");
    build();
    click(node(loud));
    focus(Pane::songview2);
    select(form.songview2, {"A"});

    form.itemdelete_Click();

    EXPECT_THAT(lines(loud), ElementsAre(music + "/B.mp3"));
    EXPECT_FALSE(exists(lists + "/Loud.m3u"));
}

} // namespace
