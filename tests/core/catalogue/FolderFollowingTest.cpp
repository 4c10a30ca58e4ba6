#include "CommandFixture.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

using namespace tunedeck;
using namespace tunedeck::test;
using tunedeck::sample::Mp3Tag;
using Kind = tunedeck::FolderEvent::Kind;

namespace {

namespace fs = std::filesystem;

// What a library shows, to set beside what a fresh walk of the same folders shows.
struct Shown {
    std::vector<std::string> rows;  // key and columns, sorted
    std::vector<std::string> nodes; // level, text and tag, in tree order
    friend bool operator==(const Shown&, const Shown&) = default;
};

Shown shownBy(const Form1& form) {
    Shown shown;
    for (const SongRow* row : form.songview.rows()) {
        std::string line = row->key();
        for (int c = 1; c <= 5; ++c)
            line += "|" + row->subItem(c);
        shown.rows.push_back(line);
    }
    std::sort(shown.rows.begin(), shown.rows.end());
    for (const char* level : {"Level1", "Level2", "Level3", "custom"})
        for (const auto& child : form.playlistview.find(level)->children())
            shown.nodes.push_back(std::string(level) + " " + child->text + "=" + child->tag + "@" +
                                  child->key());
    return shown;
}

std::ostream& operator<<(std::ostream& out, const Shown& shown) {
    for (const std::string& r : shown.rows)
        out << "\n  " << r;
    for (const std::string& n : shown.nodes)
        out << "\n  " << n;
    return out;
}

class FolderFollowing : public CommandFixture {
protected:
    using Clock = std::chrono::steady_clock;

    FolderFollowing() {
        form.followed.clock = [this] { return now; };
        song("Jazz/Blue.mp3");
        song("Jazz/Quartet/Live/So What.mp3");
        song("Pop/Hit.mp3");
        song("Pop/Band/Single.mp3");
        song("Top.mp3");
        playlist("Party", {"Pop/Hit.mp3", "Jazz/Blue.mp3"});
    }

    void start() {
        build();
        form.startWatching();
        form.updatePanel1();
    }

    // What a front end's watch says of an entry of a folder under music/ ("" for music/ itself).
    FolderEvent event(Kind kind, const std::string& folder, const std::string& name, bool isFolder = false,
                      std::uint32_t cookie = 0) const {
        return {kind, folder.empty() ? music : music + "/" + folder, name, isFolder, cookie};
    }
    FolderEvent listEvent(Kind kind, const std::string& name, std::uint32_t cookie = 0) const {
        return {kind, lists, name, false, cookie};
    }

    // What a fresh start over the same folders shows.
    Shown fresh() {
        FakePlatform other;
        Form1 again(other);
        again.settings = form.settings;
        again.initGenres();
        again.buildTree();
        return shownBy(again);
    }

    void expectAsFresh() { EXPECT_EQ(shownBy(form), fresh()); }

    void later(int ms) { now += std::chrono::milliseconds(ms); }

    // A tagger's in-place write of the ID3v1 tag at a file's end.
    static void retag(const std::string& path, const Mp3Tag& tag) {
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(-128, std::ios::end);
        const std::string block = sample::id3v1Block(tag);
        file.write(block.data(), static_cast<std::streamsize>(block.size()));
    }

    Clock::time_point now = Clock::time_point{} + std::chrono::hours(1);
};

// Start-up watches the songs folder, every folder below it and the playlist folder, and says nothing.
TEST_F(FolderFollowing, WatchesEveryFolderTheWalkEntered) {
    fs::create_directories(music + "/Empty");
    start();
    EXPECT_EQ(
        platform.watcher.watched,
        (std::set<std::string>{music, music + "/Empty", music + "/Jazz", music + "/Jazz/Quartet",
                               music + "/Jazz/Quartet/Live", music + "/Pop", music + "/Pop/Band", lists}));
    EXPECT_EQ(form.StatusBar1.notice(), "");
}

// Songs made, deleted and moved between folders by another program show as a fresh walk would show them,
// in songview and the tree, with panel 1 counting them.
TEST_F(FolderFollowing, ShowsSongsMadeDeletedAndMoved) {
    start();
    song("Jazz/Green.mp3");
    fs::remove(music + "/Pop/Hit.mp3");
    fs::rename(music + "/Top.mp3", music + "/Pop/Band/Top.mp3");
    form.folders_Changed({event(Kind::Added, "Jazz", "Green.mp3"), event(Kind::Written, "Jazz", "Green.mp3"),
                          event(Kind::Removed, "Pop", "Hit.mp3"),
                          event(Kind::Removed, "", "Top.mp3", false, 7),
                          event(Kind::Added, "Pop/Band", "Top.mp3", false, 7)});
    expectAsFresh();
    EXPECT_EQ(form.StatusBar1.panelText(1).substr(0, 10), "5 Song(s) ");
    EXPECT_TRUE(platform.boxes.empty());
}

// A new folder is walked whole: its songs and those of the folders in it become rows, its nodes and theirs
// stand among their levels where a walk puts them, and they are watched; a folder that goes takes its rows,
// nodes and watches along.
TEST_F(FolderFollowing, NewFoldersAreWalkedAndGoneOnesDropped) {
    start();
    song("Blues/Delta/First/One.mp3");
    song("Blues/Delta/First/Deep/Two.mp3");
    song("Jazz/Trio/Live/Three.mp3");
    song("Ambient/Four.mp3");
    fs::remove_all(music + "/Pop");
    form.folders_Changed({event(Kind::Added, "", "Blues", true),
                          event(Kind::Added, "Jazz", "Trio", true),
                          event(Kind::Added, "", "Ambient", true),
                          event(Kind::Removed, "", "Pop", true),
                          {Kind::FolderGone, music + "/Pop/Band", "", false, 0}});
    expectAsFresh();
    EXPECT_EQ(folderNode("/Pop"), nullptr);
    EXPECT_TRUE(platform.watcher.watched.count(music + "/Blues/Delta/First/Deep"));
    EXPECT_TRUE(platform.watcher.watched.count(music + "/Jazz/Trio/Live"));
    EXPECT_FALSE(platform.watcher.watched.count(music + "/Pop/Band"));
    EXPECT_EQ(form.followed.folders.count("/Pop/Band"), 0u);
}

// A burst (an album of 50 songs copied in) comes as one batch and makes each row once, merged into the
// arrangement of songview; the find filter and the selection stay, and the view stays at the row it showed.
TEST_F(FolderFollowing, ABurstKeepsArrangementFilterSelectionAndPlace) {
    start();
    form.sortColumns(form.songview, 0);
    form.txtFind_Change("jazz");
    select(form.songview, {"So What"});
    form.songview.setCurrent(row(form.songview, "So What"));
    platform.topRows[Pane::songview] = form.songview.shownIndex(row(form.songview, "So What"));

    std::vector<FolderEvent> burst{event(Kind::Added, "Jazz", "Album", true)};
    for (int i = 0; i < 50; ++i) {
        const std::string name = "Album Song " + std::to_string(i) + ".mp3";
        song("Jazz/Album/" + name);
        burst.push_back(event(Kind::Added, "Jazz/Album", name));
        burst.push_back(event(Kind::Written, "Jazz/Album", name));
    }
    form.folders_Changed(burst);

    expectAsFresh();
    std::vector<std::string> order = texts(form.songview);
    std::vector<std::string> byName = order;
    std::stable_sort(byName.begin(), byName.end(), [&](const std::string& a, const std::string& b) {
        return platform.collationKey(a) < platform.collationKey(b);
    });
    EXPECT_EQ(order, byName);
    EXPECT_TRUE(form.songview.sorted());
    EXPECT_TRUE(form.songview.filtered());
    EXPECT_EQ(form.StatusBar1.panelText(1).substr(0, 15), "52 of 55 Song(s");
    EXPECT_EQ(form.songview.selectedRows(), std::vector<SongRow*>{row(form.songview, "So What")});
    EXPECT_EQ(form.songview.current(), row(form.songview, "So What"));
    EXPECT_EQ(platform.topRows[Pane::songview], form.songview.shownIndex(row(form.songview, "So What")));
}

// A song renamed, or moved into another folder, stays selected under its new name.
TEST_F(FolderFollowing, SelectionFollowsARename) {
    start();
    select(form.songview, {"Blue", "Hit"});
    fs::rename(music + "/Jazz/Blue.mp3", music + "/Pop/Band/Blue Note.mp3");
    form.folders_Changed({event(Kind::Removed, "Jazz", "Blue.mp3", false, 3),
                          event(Kind::Added, "Pop/Band", "Blue Note.mp3", false, 3)});
    std::vector<std::string> selected;
    for (const SongRow* r : form.songview.selectedRows())
        selected.push_back(r->text);
    std::sort(selected.begin(), selected.end());
    EXPECT_EQ(selected, (std::vector<std::string>{"Blue Note", "Hit"}));
}

// A song copied in while the start's walk went on, after its folder was listed and before it was watched,
// shows all the same.
TEST_F(FolderFollowing, SongsCopiedDuringTheStartAreFound) {
    platform.watcher.onWatch = [this](const std::string& folder) {
        if (folder == music + "/Pop")
            song("Pop/Meanwhile.mp3");
    };
    start();
    EXPECT_NE(form.songview.find(music + "/Pop/Meanwhile.mp3"), nullptr);
    expectAsFresh();
}

// Songs copied into a new folder after its walk and before its watch began are found by a second look.
TEST_F(FolderFollowing, SongsCopiedWhileANewFolderIsWalkedAreFound) {
    start();
    song("Jazz/Duo/First.mp3");
    platform.watcher.onWatch = [this](const std::string& folder) {
        if (folder == music + "/Jazz/Duo") {
            song("Jazz/Duo/Second.mp3");
            song("Jazz/Duo/Deeper/Third.mp3");
        }
    };
    form.folders_Changed({event(Kind::Added, "Jazz", "Duo", true)});
    expectAsFresh();
    EXPECT_TRUE(platform.watcher.watched.count(music + "/Jazz/Duo/Deeper"));
}

// A folder moved into another keeps the selection of its songs, its node goes to its new level and place,
// and its old watch ends before the new one begins (the kernel's watch of the same folder is one).
TEST_F(FolderFollowing, AFolderMovedKeepsItsSongsSelected) {
    start();
    select(form.songview, {"Single"});
    fs::rename(music + "/Pop/Band", music + "/Jazz/A Band");
    form.folders_Changed({event(Kind::Removed, "Pop", "Band", true, 5),
                          event(Kind::Added, "Jazz", "A Band", true, 5),
                          {Kind::FolderGone, music + "/Pop/Band", "", false, 0}});
    expectAsFresh();
    ASSERT_EQ(form.songview.selectedCount(), 1);
    EXPECT_EQ(form.songview.selectedRows()[0]->key(), music + "/Jazz/A Band/Single.mp3");
    EXPECT_TRUE(platform.watcher.watched.count(music + "/Jazz/A Band"));
    const auto& calls = platform.watcher.calls;
    const auto unwatched = std::find(calls.begin(), calls.end(), "unwatch " + music + "/Pop/Band");
    const auto watched = std::find(calls.begin(), calls.end(), "watch " + music + "/Jazz/A Band");
    EXPECT_LT(unwatched, watched);
}

// A folder deleted and made again under its name within one batch is walked and watched afresh.
TEST_F(FolderFollowing, AFolderMadeAgainIsWalkedAfresh) {
    start();
    fs::remove_all(music + "/Pop/Band");
    song("Pop/Band/Other.mp3");
    song("Pop/Band/Live/Encore.mp3");
    platform.watcher.calls.clear();
    form.folders_Changed({event(Kind::Removed, "Pop", "Band", true),
                          {Kind::FolderGone, music + "/Pop/Band", "", false, 0},
                          event(Kind::Added, "Pop", "Band", true)});
    expectAsFresh();
    EXPECT_EQ(platform.watcher.calls,
              (std::vector<std::string>{"unwatch " + music + "/Pop/Band", "watch " + music + "/Pop/Band",
                                        "watch " + music + "/Pop/Band/Live"}));
}

// The folder node on show whose folder goes away empties songview2, as after a delete.
TEST_F(FolderFollowing, TheFolderOnShowGoneEmptiesTheList) {
    start();
    TreeNode* band = folderNode("/Pop/Band");
    form.playlistview.select(folderNode("/Jazz"));
    form.playlistview_NodeClick(band);
    ASSERT_EQ(texts(form.songview2), std::vector<std::string>{"Single"});
    fs::remove_all(music + "/Pop/Band");
    form.folders_Changed({event(Kind::Removed, "Pop", "Band", true)});
    EXPECT_EQ(folderNode("/Pop/Band"), nullptr);
    EXPECT_EQ(form.currentNode, nullptr);
    EXPECT_TRUE(form.songview2.empty());
    EXPECT_EQ(form.songview2.listTag(), "");
    EXPECT_EQ(form.StatusBar1.panelText(2), "");
    EXPECT_EQ(form.playlistview.selectedItem(), folderNode("/Jazz"));
}

// A tag rewritten by another tagger shows its new values when tags are preferred.
TEST_F(FolderFollowing, ARewrittenTagShowsItsNewValues) {
    form.settings.useTag = true;
    Mp3Tag tag;
    tag.artist = "Miles";
    tag.album = "Kind of Blue";
    LibraryFixture::song("Jazz/Tagged.mp3", 4000, &tag);
    start();
    SongRow* tagged = row(form.songview, "Tagged");
    EXPECT_EQ(tagged->subItem(1), "Miles");
    tag.artist = "Miles Davis";
    retag(music + "/Jazz/Tagged.mp3", tag);
    form.folders_Changed({event(Kind::Written, "Jazz", "Tagged.mp3")});
    EXPECT_EQ(row(form.songview, "Tagged"), tagged);
    EXPECT_EQ(tagged->subItem(1), "Miles Davis");
    expectAsFresh();
}

// Changes that are already shown change nothing: a batch given twice, and the program's own writes, leave
// every row and node where it was.
TEST_F(FolderFollowing, ChangesAlreadyShownChangeNothing) {
    start();
    click(playlistNode("Party"));
    song("Pop/New.mp3");
    const std::vector<FolderEvent> batch{event(Kind::Added, "Pop", "New.mp3"),
                                         listEvent(Kind::Written, "Party.m3u")};
    form.folders_Changed(batch);
    const std::vector<SongRow*> upper = form.songview.rows();
    const std::vector<SongRow*> lower = form.songview2.rows();
    // A row made again would lose this.
    form.songview2.at(0)->setSubItem(2, "untouched");
    const Shown before = shownBy(form);
    form.folders_Changed(batch);
    form.folders_Changed({event(Kind::Written, "", ""), event(Kind::Added, "Jazz", "Blue.mp3")});
    EXPECT_EQ(form.songview.rows(), upper);
    EXPECT_EQ(form.songview2.rows(), lower);
    EXPECT_EQ(form.songview2.at(0)->subItem(2), "untouched");
    EXPECT_EQ(shownBy(form), before);
    EXPECT_TRUE(platform.boxes.empty());
}

// The folder node on show is walked again when a song below it comes or goes, keeping its selection and
// the node's place; one elsewhere leaves it alone.
TEST_F(FolderFollowing, TheFolderOnShowFollows) {
    start();
    click(folderNode("/Jazz"));
    select(form.songview2, {"So What"});
    song("Jazz/Quartet/Live/Freddie.mp3");
    form.folders_Changed({event(Kind::Added, "Jazz/Quartet/Live", "Freddie.mp3")});
    EXPECT_EQ(texts(form.songview2), (std::vector<std::string>{"Blue", "Freddie", "So What"}));
    EXPECT_TRUE(row(form.songview2, "So What")->selected());
    EXPECT_EQ(form.StatusBar1.panelText(2).substr(0, 20), "3 Song(s) in 'Jazz' ");

    const std::vector<SongRow*> lower = form.songview2.rows();
    song("Pop/Other.mp3");
    form.folders_Changed({event(Kind::Added, "Pop", "Other.mp3")});
    EXPECT_EQ(form.songview2.rows(), lower);
}

// The playlist on show is read again when another program wrote it, with the new line as a row.
TEST_F(FolderFollowing, TheShownPlaylistIsReadAgainWhenWrittenOutside) {
    start();
    const std::string party = playlistNode("Party")->key();
    click(playlistNode("Party"));
    std::ofstream(party, std::ios::app) << music << "/Top.mp3"; // an editor's last line, no line end
    form.folders_Changed({listEvent(Kind::Written, "Party.m3u")});
    EXPECT_EQ(texts(form.songview2), (std::vector<std::string>{"Hit", "Blue", "Top"}));
    EXPECT_EQ(form.StatusBar1.panelText(2).substr(0, 21), "3 Song(s) in 'Party' ");
}

// The playlist on show is read again when a song it names was rewritten (its tag changed), and when a song
// it names came back.
TEST_F(FolderFollowing, TheShownPlaylistFollowsTheSongsItNames) {
    form.settings.useTag = true;
    start();
    click(playlistNode("Party"));
    EXPECT_EQ(row(form.songview2, "Hit")->subItem(2), "(unknown)");
    Mp3Tag tag;
    tag.artist = "Someone";
    LibraryFixture::song("Pop/Hit.mp3", 4180, &tag);
    form.folders_Changed({event(Kind::Written, "Pop", "Hit.mp3")});
    EXPECT_EQ(row(form.songview2, "Hit")->subItem(2), "Someone");

    fs::rename(music + "/Jazz/Blue.mp3", dir.file("Blue.mp3"));
    form.folders_Changed({event(Kind::Removed, "Jazz", "Blue.mp3")});
    EXPECT_EQ(texts(form.songview2), std::vector<std::string>{"Hit"});
    fs::rename(dir.file("Blue.mp3"), music + "/Jazz/Blue.mp3");
    form.folders_Changed({event(Kind::Added, "Jazz", "Blue.mp3")});
    EXPECT_EQ(texts(form.songview2), (std::vector<std::string>{"Hit", "Blue"}));
}

// Playlists made, deleted and renamed outside show in the tree in order; the one on show follows its rename,
// and when it is deleted songview2 empties and the tree's next node is opened.
TEST_F(FolderFollowing, PlaylistsFollowTheFolder) {
    start();
    playlist("Apple", {"Top.mp3"});
    playlist("Zulu", {"Top.mp3"});
    form.folders_Changed({listEvent(Kind::Added, "Zulu.m3u"), listEvent(Kind::Added, "Apple.m3u"),
                          listEvent(Kind::Added, "notes.txt")});
    expectAsFresh();

    click(playlistNode("Party"));
    fs::rename(lists + "/Party.m3u", lists + "/Party Time.m3u");
    form.folders_Changed(
        {listEvent(Kind::Removed, "Party.m3u", 9), listEvent(Kind::Added, "Party Time.m3u", 9)});
    TreeNode* renamed = playlistNode("Party Time");
    ASSERT_NE(renamed, nullptr);
    EXPECT_EQ(renamed->text, "Party Time");
    EXPECT_EQ(form.currentNode, renamed);
    EXPECT_EQ(form.songview2.listTag(), lists + "/Party Time.m3u");
    EXPECT_EQ(form.shownPlaylist.path, lists + "/Party Time.m3u");
    EXPECT_EQ(form.songview2.count(), 2);

    fs::remove(lists + "/Party Time.m3u");
    form.folders_Changed({listEvent(Kind::Removed, "Party Time.m3u")});
    EXPECT_EQ(playlistNode("Party Time"), nullptr);
    TreeNode* next = playlistNode("Zulu");
    EXPECT_EQ(form.playlistview.selectedItem(), next);
    EXPECT_EQ(form.currentNode, next);
    EXPECT_EQ(form.songview2.listTag(), lists + "/Zulu.m3u");
    EXPECT_EQ(texts(form.songview2), std::vector<std::string>{"Top"});
    EXPECT_TRUE(exists(lists + "/Apple.m3u"));
}

// Dropped events (overflow) read everything again and come back to the same place.
TEST_F(FolderFollowing, OverflowReadsEverythingAgainInPlace) {
    start();
    click(folderNode("/Pop"));
    select(form.songview2, {"Single"});
    song("Pop/Band/Later.mp3");
    fs::remove(music + "/Jazz/Blue.mp3");
    form.folders_Changed({{Kind::Overflow, "", "", false, 0}});
    expectAsFresh();
    EXPECT_EQ(form.currentNode, folderNode("/Pop"));
    EXPECT_EQ(texts(form.songview2), (std::vector<std::string>{"Hit", "Later", "Single"}));
    EXPECT_TRUE(row(form.songview2, "Single")->selected());
}

// Refresh keeps the place: expanded nodes, the selected node, the list on show, the selection, the current
// row and the top row of both lists, as far as they still exist.
TEST_F(FolderFollowing, RefreshKeepsThePlace) {
    start();
    form.playlistview.setExpanded(node("Level1"), true);
    click(playlistNode("Party"));
    form.sortColumns(form.songview2, 0);
    select(form.songview2, {"Hit"});
    form.songview2.setCurrent(row(form.songview2, "Hit"));
    select(form.songview, {"Blue", "Top"});
    form.songview.setCurrent(row(form.songview, "Top"));
    platform.topRows[Pane::songview] = row(form.songview, "Top")->position();
    platform.topRows[Pane::songview2] = 1;
    form.playlistview.select(folderNode("/Pop"));
    fs::remove(music + "/Jazz/Blue.mp3");

    form.menu_Click("itemrefresh");

    EXPECT_TRUE(node("Level1")->expanded());
    EXPECT_EQ(form.playlistview.selectedItem(), folderNode("/Pop"));
    EXPECT_EQ(form.currentNode, playlistNode("Party"));
    EXPECT_TRUE(form.songview2.sorted());
    EXPECT_EQ(texts(form.songview2), std::vector<std::string>{"Hit"}); // Blue is gone
    EXPECT_TRUE(row(form.songview2, "Hit")->selected());
    EXPECT_EQ(form.songview2.current(), row(form.songview2, "Hit"));
    EXPECT_EQ(platform.topRows[Pane::songview2], 0);
    EXPECT_EQ(form.songview.selectedRows(), std::vector<SongRow*>{row(form.songview, "Top")});
    EXPECT_EQ(form.songview.current(), row(form.songview, "Top"));
    EXPECT_EQ(platform.topRows[Pane::songview], row(form.songview, "Top")->position());
    EXPECT_EQ(form.StatusBar1.panelText(1).substr(0, 10), "4 Song(s) ");
    EXPECT_EQ(form.StatusBar1.panelText(2).substr(0, 21), "1 Song(s) in 'Party' ");
    EXPECT_EQ(platform.busyDepth, 0);
}

// A watch the kernel refuses is said once with how to raise the limit, and those folders are looked at by
// their change times on the timer, no more often than the poll interval.
TEST_F(FolderFollowing, RefusedWatchesFallBackToTheTimer) {
    platform.watcher.limit = 3;
    start();
    EXPECT_NE(form.StatusBar1.notice().find("sudo sysctl fs.inotify.max_user_watches="), std::string::npos);
    EXPECT_EQ(platform.watcher.watchCalls, 4); // once refused, the rest are not asked for
    const std::string notice = form.StatusBar1.notice();

    song("Pop/Band/Late.mp3");
    form.watchTimer_Tick();
    later(Form1::kPollMs - 1);
    form.watchTimer_Tick();
    EXPECT_EQ(form.songview.find(music + "/Pop/Band/Late.mp3"), nullptr);
    later(1);
    form.watchTimer_Tick();
    EXPECT_NE(form.songview.find(music + "/Pop/Band/Late.mp3"), nullptr);
    EXPECT_EQ(form.StatusBar1.notice(), notice);
}

// Folders that give no events (a network or FUSE mount) and a desktop without a watcher are looked at on the
// timer: a folder whose change time moved is listed again.
TEST_F(FolderFollowing, FoldersWithoutEventsAreLookedAtOnTheTimer) {
    for (const bool noWatcher : {false, true}) {
        SCOPED_TRACE(noWatcher ? "no watcher" : "no events");
        platform.hasWatcher = !noWatcher;
        platform.watcher.answers[music + "/Jazz"] = FolderWatcher::Watch::NoEvents;
        start();
        EXPECT_EQ(form.StatusBar1.notice().find(noWatcher ? "'" : "'" + music + "/Jazz'") !=
                      std::string::npos,
                  !noWatcher);
        const std::string name = noWatcher ? "Second.mp3" : "First.mp3";
        song("Jazz/" + name);
        later(Form1::kPollMs);
        form.watchTimer_Tick();
        EXPECT_NE(form.songview.find(music + "/Jazz/" + name), nullptr);
        form.playlistview.clear();
        form.songview.clear();
    }
}

// A songs folder that goes away (a disk pulled) is said so, keeps its rows and changes nothing on disk; when
// it comes back the timer reads it again and watches it again.
TEST_F(FolderFollowing, ASongsFolderGoneAndBack) {
    start();
    const Shown before = shownBy(form);
    fs::rename(music, dir.file("away"));
    form.folders_Changed({{Kind::FolderGone, music, "", false, 0}, event(Kind::Removed, "Jazz", "Blue.mp3")});
    EXPECT_EQ(form.StatusBar1.notice(), "The songs folder '" + music +
                                            "' is not available.  Tunedeck will show its songs again when it "
                                            "comes back.");
    EXPECT_EQ(shownBy(form), before);
    later(Form1::kPollMs);
    form.watchTimer_Tick();
    form.folders_Changed({{Kind::Overflow, "", "", false, 0}});
    EXPECT_EQ(shownBy(form), before);
    EXPECT_FALSE(exists(music));
    // The mount point left behind, empty, is not the folder back.
    fs::create_directories(music);
    later(Form1::kPollMs);
    form.watchTimer_Tick();
    EXPECT_EQ(shownBy(form), before);
    fs::remove(music);

    fs::rename(dir.file("away"), music);
    song("Jazz/Back.mp3");
    platform.watcher.watched.clear();
    later(Form1::kPollMs);
    form.watchTimer_Tick();
    expectAsFresh();
    EXPECT_NE(form.songview.find(music + "/Jazz/Back.mp3"), nullptr);
    EXPECT_EQ(form.StatusBar1.notice(), "");
    EXPECT_TRUE(platform.watcher.watched.count(music + "/Jazz/Quartet/Live"));
}

// A song saved by a rename over the old file (a tagger writing a copy) shows its new tag too.
TEST_F(FolderFollowing, ASongReplacedByARenameIsReadAgain) {
    form.settings.useTag = true;
    Mp3Tag tag;
    tag.artist = "Before";
    LibraryFixture::song("Pop/Swap.mp3", 4000, &tag);
    start();
    tag.artist = "After";
    LibraryFixture::song("Pop/.Swap.tmp.mp3", 4000, &tag);
    fs::rename(music + "/Pop/.Swap.tmp.mp3", music + "/Pop/Swap.mp3");
    form.folders_Changed({event(Kind::Removed, "Pop", ".Swap.tmp.mp3", false, 4),
                          event(Kind::Added, "Pop", "Swap.mp3", false, 4)});
    EXPECT_EQ(row(form.songview, "Swap")->subItem(1), "After");
}

// A songs folder missing at the start (a disk not plugged in yet) is said so and read when it comes; a
// playlist folder that goes takes its nodes along and is read again when it is back.
TEST_F(FolderFollowing, FoldersMissingAtTheStartOrGoneAreReadWhenTheyCome) {
    fs::rename(music, dir.file("away"));
    start();
    EXPECT_NE(form.StatusBar1.notice().find("is not available"), std::string::npos);
    EXPECT_EQ(form.songview.count(), 0);
    fs::rename(dir.file("away"), music);
    later(Form1::kPollMs);
    form.watchTimer_Tick();
    expectAsFresh();
    EXPECT_EQ(form.songview.count(), 5);
    EXPECT_EQ(form.StatusBar1.notice(), "");

    fs::rename(lists, dir.file("lists away"));
    form.folders_Changed({{Kind::FolderGone, lists, "", false, 0}});
    EXPECT_EQ(playlistNode("Party"), nullptr);
    fs::rename(dir.file("lists away"), lists);
    later(Form1::kPollMs);
    form.watchTimer_Tick();
    EXPECT_NE(playlistNode("Party"), nullptr);
    EXPECT_TRUE(platform.watcher.watched.count(lists));
}

// The timer also notices a songs folder that went without an event, and says so.
TEST_F(FolderFollowing, TheTimerNoticesASongsFolderGone) {
    start();
    fs::rename(music, dir.file("away"));
    later(Form1::kPollMs);
    form.watchTimer_Tick();
    EXPECT_NE(form.StatusBar1.notice().find("is not available"), std::string::npos);
    EXPECT_EQ(form.songview.count(), 5);
}

} // namespace
