#include "ChildProcess.h"
#include "CommandFixture.h"

#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <unistd.h>

using namespace tunedeck;
using namespace tunedeck::test;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

struct SeriesCase {
    const char* label;
    std::vector<std::string> existing; // playlists listed at start-up
    const char* next;
};

class NamingSeries : public CommandFixture, public ::testing::WithParamInterface<SeriesCase> {};

// The first name of the series that no node holds is taken, gaps included.
TEST_P(NamingSeries, TakesTheFirstFreeName) {
    for (const std::string& name : GetParam().existing)
        playlist(name, {});
    build();

    const std::string path = form.makeNewPlaylistFile();

    EXPECT_EQ(path, lists + "/" + GetParam().next + ".m3u");
    EXPECT_TRUE(exists(path));
}

INSTANTIATE_TEST_SUITE_P(
    Series, NamingSeries,
    ::testing::Values(SeriesCase{"None", {}, "New Playlist"},
                      SeriesCase{"OneAndTwo", {"New Playlist", "New Playlist (2)"}, "New Playlist (3)"},
                      SeriesCase{"Gap", {"New Playlist", "New Playlist (3)"}, "New Playlist (2)"},
                      SeriesCase{"OnlyTwo", {"New Playlist (2)"}, "New Playlist"},
                      SeriesCase{"Others", {"Party", "New Playlist (10)"}, "New Playlist"}),
    [](const auto& param) { return std::string(param.param.label); });

using Creation = CommandFixture;

// nodeExists looks at every node's key; the empty key of a folder node never matches.
TEST_F(Creation, NodeExistsByKey) {
    song("Jazz/A.mp3");
    const std::string party = playlist("Party", {});
    build();
    EXPECT_TRUE(Form1::nodeExists(form.playlistview, party));
    EXPECT_TRUE(Form1::nodeExists(form.playlistview, "Level1"));
    EXPECT_FALSE(Form1::nodeExists(form.playlistview, lists + "/party.m3u"));
    EXPECT_FALSE(Form1::nodeExists(form.playlistview, ""));
}

// A file made outside the program since start-up is never emptied: its name counts as taken.
TEST_F(Creation, ExistingFileWithoutNodeIsNotTouched) {
    build();
    const std::string outside = playlist("New Playlist", {"Jazz/A.mp3"});
    const std::string before = readFile(outside);

    const std::string path = form.makeNewPlaylistFile();

    EXPECT_EQ(path, lists + "/New Playlist (2).m3u");
    EXPECT_EQ(readFile(outside), before);
    EXPECT_EQ(node(outside), nullptr);
}

// New Playlist makes an empty file and a playlist node under Personal Playlists, focuses the tree and shows
// it.
TEST_F(Creation, NewPlaylistIsMadeAndShown) {
    song("Jazz/A.mp3");
    playlist("Party", {"Jazz/A.mp3"});
    build();
    click(playlistNode("Party"));
    focus(Pane::songview);

    form.itemnewplaylist_Click();

    const std::string path = lists + "/New Playlist.m3u";
    EXPECT_TRUE(exists(path));
    EXPECT_EQ(readFile(path), "");
    TreeNode* made = node(path);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->text, "New Playlist");
    EXPECT_EQ(made->tag, "custom");
    EXPECT_EQ(made->image, 5);
    EXPECT_EQ(made->parent(), node("custom"));
    EXPECT_EQ(made->row(), static_cast<int>(node("custom")->children().size()) - 1);
    EXPECT_EQ(form.playlistview.selectedItem(), made);
    EXPECT_THAT(platform.focusMoves, ElementsAre(Pane::playlistview));
    EXPECT_EQ(form.focusControl, Pane::playlistview);
    EXPECT_EQ(form.currentNode, made);
    EXPECT_EQ(form.songview2.listTag(), path);
    EXPECT_EQ(form.songview2.count(), 0);
    EXPECT_THAT(platform.labelEdits, IsEmpty());
    EXPECT_THAT(platform.boxes, IsEmpty());
}

// A missing playlist folder gives the creation message and leaves the tree as it was.
TEST_F(Creation, MissingPlaylistFolderIsReported) {
    build();
    form.settings.playlistDir = dir.file("gone");
    const int nodes = form.playlistview.count();

    form.itemnewplaylist_Click();
    form.itemplaylist_Click();

    EXPECT_EQ(form.playlistview.count(), nodes);
    ASSERT_EQ(platform.boxes.size(), 2u);
    for (const auto& box : platform.boxes) {
        EXPECT_EQ(box.text,
                  "Error creating playlist, please verify that the playlist directory '" +
                      form.settings.playlistDir +
                      "' exists.\r\rYou can change the playlist directory from the options window from the "
                      "view menu.");
        EXPECT_EQ(box.icon, MsgIcon::Exclamation);
        EXPECT_EQ(box.title, "Tunedeck");
    }
    EXPECT_FALSE(exists(form.settings.playlistDir));
}

class MakePlaylist : public CommandFixture {
protected:
    void SetUp() override {
        for (const char* s : {"Rock/A.mp3", "Rock/B.mp3", "Rock/C.mp3", "Rock/D.mp3", "Rock/E.mp3"})
            song(s);
        playlist("Party", {"Rock/C.mp3", "Rock/A.mp3", "Rock/E.mp3"});
        build();
    }
    std::string made() const { return lists + "/New Playlist.m3u"; }
};

// From a list, Make Playlist writes the selected rows in displayed order and shows the new playlist.
TEST_F(MakePlaylist, FromAListWritesTheSelectionInDisplayedOrder) {
    focus(Pane::songview);
    form.songview.setSortKey(0);
    form.songview.setSorted(true); // A..E
    form.songview.clearSelection();
    form.songview.setSelected(form.songview.at(4), true);
    form.songview.setSelected(form.songview.at(1), true);

    form.itemplaylist_Click();

    EXPECT_THAT(lines(made()), ElementsAreArray(paths({"Rock/B.mp3", "Rock/E.mp3"})));
    EXPECT_EQ(form.playlistview.selectedItem(), node(made()));
    EXPECT_EQ(form.focusControl, Pane::playlistview);
    EXPECT_EQ(form.songview2.listTag(), made());
    EXPECT_THAT(names(form.songview2), ElementsAre("B", "E"));
    EXPECT_EQ(form.songview2.at(0)->subItem(1), "001");
}

// From the tree, Make Playlist copies every row songview2 shows, selected or not, in displayed order.
TEST_F(MakePlaylist, FromTheTreeCopiesTheShownRows) {
    click(playlistNode("Party"));
    form.songview2.setSortKey(0);
    form.songview2.setSortOrder(1);
    form.songview2.setSorted(true); // E, C, A
    form.songview2.clearSelection();

    form.itemplaylist_Click();

    EXPECT_THAT(lines(made()), ElementsAreArray(paths({"Rock/E.mp3", "Rock/C.mp3", "Rock/A.mp3"})));
    EXPECT_THAT(lines(lists + "/Party.m3u"),
                ElementsAreArray(paths({"Rock/C.mp3", "Rock/A.mp3", "Rock/E.mp3"})));
}

// From songview2, Make Playlist writes only the selected rows of the shown playlist, in displayed order.
TEST_F(MakePlaylist, FromTheLowerListWritesItsSelection) {
    click(playlistNode("Party"));
    focus(Pane::songview2);
    select(form.songview2, {"E", "C"});

    form.itemplaylist_Click();

    EXPECT_THAT(lines(made()), ElementsAreArray(paths({"Rock/C.mp3", "Rock/E.mp3"})));
    EXPECT_EQ(form.songview2.listTag(), made());
}

// A failed write of the new playlist is reported as such, saying it was made empty; the new node stays and
// the new file is left as made.
TEST_F(MakePlaylist, FailedWriteIsReported) {
    focus(Pane::songview);
    form.songview.selectAll();
    // In a child process: a tiny file-size limit makes the write fail, for root as well.
    const int status = underFileSizeLimit(10, [&] {
        form.itemplaylist_Click();
        const bool reported =
            platform.boxes.size() == 1 &&
            platform.boxes[0].text == "The following error occured while writing your song(s) into the new "
                                      "playlist '" +
                                          made() +
                                          "': 'File too large'\r\rThe playlist was made, but "
                                          "it is empty." &&
            platform.boxes[0].icon == MsgIcon::Exclamation;
        const bool kept = node(made()) != nullptr && readFile(made()).empty();
        return reported && kept;
    });
    EXPECT_EQ(status, 0);
}

} // namespace
