#include "ChildProcess.h"
#include "LibraryFixture.h"

#include <algorithm>
#include <chrono>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace tunedeck;
using namespace tunedeck::test;
using tunedeck::sample::Mp3Tag;

namespace {

class LibraryScan : public LibraryFixture {
protected:
    static std::vector<std::string> sorted(std::vector<std::string> v) {
        std::sort(v.begin(), v.end());
        return v;
    }

    // Text and tag of each child of a fixed node, sorted, since folders list in the file system's order.
    std::vector<std::string> nodes(const std::string& key) const {
        std::vector<std::string> out;
        for (const auto& child : form.playlistview.find(key)->children())
            out.push_back(child->text + "=" + child->tag);
        return sorted(out);
    }

    void link(const std::string& target, const std::string& relative) {
        ASSERT_EQ(::symlink(target.c_str(), (form.settings.musicFilesDir + "/" + relative).c_str()), 0)
            << relative;
    }
};

// Every song at any depth becomes a row; folders of the first three levels become nodes under their level's
// heading; hidden entries, non-songs and folders named like songs are passed over; no box for deep folders.
TEST_F(LibraryScan, WalksTheSongsDirectory) {
    song("a.mp3");
    song("Jazz/b.MP3");
    song("Jazz/Quartet/Live/c.mp3");
    song("Jazz/Quartet/Live/Bonus/Extra/d.mp3");
    song("x.mp3.txt");
    song(".hidden.mp3");
    song(".Secret/e.mp3");
    song("Rock.mp3/f.mp3");
    form.buildTree();

    EXPECT_EQ(sorted(texts(form.songview)), (std::vector<std::string>{"a", "b", "c", "d", "f"}));
    EXPECT_EQ(nodes("Level1"), (std::vector<std::string>{"Jazz=/Jazz", "Rock.mp3=/Rock.mp3"}));
    EXPECT_EQ(nodes("Level2"), (std::vector<std::string>{"Quartet=/Jazz/Quartet"}));
    EXPECT_EQ(nodes("Level3"), (std::vector<std::string>{"Live=/Jazz/Quartet/Live"}));
    for (const auto& child : form.playlistview.find("Level1")->children()) {
        EXPECT_EQ(child->key(), "");
        EXPECT_EQ(child->image, 5);
        EXPECT_FALSE(child->hasChildren());
    }
    EXPECT_TRUE(platform.boxes.empty());

    // A song in any letter case of ".mp3" keeps naming its own file.
    const SongRow* b = nullptr;
    for (const SongRow* row : form.songview.rows())
        if (row->text == "b")
            b = row;
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(form.songFileName(*b), form.settings.musicFilesDir + "/Jazz/b.MP3");
    EXPECT_EQ(b->key(), form.settings.musicFilesDir + "/Jazz/b.MP3");
    EXPECT_EQ(b->subItem(4), "Jazz");
    const SongRow* d =
        form.songview.find(form.settings.musicFilesDir + "/Jazz/Quartet/Live/Bonus/Extra/d.mp3");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->tag, "/Jazz/Quartet/Live/Bonus/Extra");
}

// The songs of a folder come before those of its sub-folders, whose songs follow in depth-first order.
TEST_F(LibraryScan, ListsAFoldersSongsBeforeItsSubFolders) {
    song("top.mp3");
    song("A/a1.mp3");
    song("A/Deep/a2.mp3");
    song("B/b1.mp3");
    form.buildTree();
    const auto order = texts(form.songview);
    ASSERT_EQ(order.size(), 4u);
    EXPECT_EQ(order[0], "top");
    const auto a1 = std::find(order.begin(), order.end(), "a1");
    EXPECT_EQ(*(a1 + 1), "a2");
}

// The five fixed nodes stand in their order with their keys, texts, pictures and tags.
TEST_F(LibraryScan, AddsTheFixedNodes) {
    form.buildTree();
    const auto& top = form.playlistview.topLevel();
    ASSERT_EQ(top.size(), 2u);
    EXPECT_EQ(top[0]->key(), "group");
    EXPECT_EQ(top[0]->text, "Groups");
    EXPECT_EQ(top[1]->key(), "custom");
    EXPECT_EQ(top[1]->text, "Personal Playlists");
    std::vector<std::string> headings;
    for (const auto& child : top[0]->children()) {
        headings.push_back(child->key() + "=" + child->text);
        EXPECT_EQ(child->image, 4);
        EXPECT_EQ(child->expandedImage, 3);
        EXPECT_EQ(child->tag, "group");
        EXPECT_FALSE(child->hasChildren());
    }
    EXPECT_EQ(headings, (std::vector<std::string>{"Level3=Albums", "Level2=Artists", "Level1=Categories"}));
    for (const auto& node : top) {
        EXPECT_EQ(node->image, 2);
        EXPECT_EQ(node->expandedImage, 3);
        EXPECT_EQ(node->tag, "group");
    }
    EXPECT_FALSE(top[1]->hasChildren());
    EXPECT_EQ(form.playlistview.count(), 5);
}

// Playlist files, ".m3u" in any case, become nodes keyed by their full path; other files, folders and hidden
// files do not.
TEST_F(LibraryScan, ListsPlaylists) {
    writeFile(form.settings.playlistDir + "/Party.m3u", "");
    writeFile(form.settings.playlistDir + "/LOUD.M3U", "");
    writeFile(form.settings.playlistDir + "/notes.txt", "");
    writeFile(form.settings.playlistDir + "/.Party.m3u.tmp", "");
    writeFile(form.settings.playlistDir + "/.old.m3u", "");
    std::filesystem::create_directories(form.settings.playlistDir + "/Folder.m3u");
    form.buildTree();
    std::vector<std::string> found;
    for (const auto& node : form.playlistview.find("custom")->children()) {
        found.push_back(node->key() + "|" + node->text);
        EXPECT_EQ(node->tag, "custom");
        EXPECT_EQ(node->image, 5);
    }
    EXPECT_EQ(sorted(found), (std::vector<std::string>{form.settings.playlistDir + "/LOUD.M3U|LOUD",
                                                       form.settings.playlistDir + "/Party.m3u|Party"}));
}

// Without either directory the tree holds only the fixed nodes and panel 1 counts nothing.
TEST_F(LibraryScan, MissingDirectoriesListAsEmpty) {
    form.settings.musicFilesDir = dir.file("no-music");
    form.settings.playlistDir = dir.file("no-playlists");
    form.itemrefresh_Click();
    EXPECT_EQ(form.playlistview.count(), 5);
    EXPECT_TRUE(form.songview.empty());
    EXPECT_EQ(form.StatusBar1.panelText(1), "0 Song(s) (0:00)");
    EXPECT_TRUE(platform.boxes.empty());
}

// Folder links are followed, but a folder already entered is not entered again, so link loops end and
// every song is listed once; a link to itself is passed over.
TEST_F(LibraryScan, FollowsFolderLinksOnce) {
    song("s.mp3");
    song("a/t.mp3");
    song("Jazz/u.mp3");
    // b leads to the folder that holds the songs directory, c to the songs directory itself.
    link("../..", "a/b");
    link("..", "a/c");
    link("x", "x");
    link("Jazz", "Alias");
    link(dir.file("outside"), "Away");
    song("../outside/w.mp3");
    form.buildTree();
    EXPECT_EQ(sorted(texts(form.songview)), (std::vector<std::string>{"s", "t", "u", "w"}));
    // Folders are entered in name order: Alias before Jazz gets their one node, and "outside" is first
    // reached through a/b, so Away leads to a folder already entered.
    EXPECT_EQ(nodes("Level1"), (std::vector<std::string>{"Alias=/Alias", "a=/a"}));
    EXPECT_EQ(nodes("Level2"), std::vector<std::string>{"b=/a/b"});
    EXPECT_TRUE(platform.boxes.empty());
}

// A name holding a line break cannot stand on a playlist line: such files and folders are passed over.
TEST_F(LibraryScan, PassesOverNamesWithLineBreaks) {
    song("ok.mp3");
    song("bad\nname.mp3");
    song("cr\rname.mp3");
    song("Bad\nFolder/inside.mp3");
    form.buildTree();
    EXPECT_EQ(texts(form.songview), std::vector<std::string>{"ok"});
    EXPECT_EQ(nodes("Level1"), std::vector<std::string>{});
}

// With tags preferred the walk reads each song's tag; the row shows the tag's values.
TEST_F(LibraryScan, ReadsTagsWhenPreferred) {
    Mp3Tag tag;
    tag.artist = "Tag Artist";
    tag.album = "Tag Album";
    tag.genre = 8;
    song("Rock/Someone/x.mp3", 1000, &tag);
    form.settings.useTag = true;
    form.buildTree();
    ASSERT_EQ(form.songview.count(), 1);
    EXPECT_EQ(columns(form.songview, *form.songview.at(0)),
              (std::vector<std::string>{"Tag Artist", "Tag Album", "0:00", "Jazz", "1KB"}));
    form.settings.useTag = false;
    form.itemrefresh_Click();
    EXPECT_EQ(columns(form.songview, *form.songview.at(0)),
              (std::vector<std::string>{"Someone", "(unknown)", "0:00", "Rock", "1KB"}));
}

// The shared counter rises for every song file, whether or not it made a row.
TEST_F(LibraryScan, CountsEverySongFile) {
    song("a.mp3");
    link("nowhere.mp3", "gone.mp3");
    int counter = 5;
    form.scanFolder("", 0, form.songview2, ScanOptions{RowOptions::playlist(), false}, counter);
    EXPECT_EQ(counter, 7);
    ASSERT_EQ(form.songview2.count(), 1);
    EXPECT_TRUE(form.songview2.at(0)->key() == "Key5" || form.songview2.at(0)->key() == "Key6");
    EXPECT_EQ(form.playlistview.count(), 0);
}

// A folder that cannot be listed counts as empty and the walk goes on (checked as an unprivileged user,
// since root lists every folder).
TEST_F(LibraryScan, UnlistableFolderCountsAsEmpty) {
    song("open/a.mp3");
    song("closed/b.mp3");
    std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path()))
        std::filesystem::permissions(entry.path(), std::filesystem::perms::all);
    ASSERT_EQ(::chmod((form.settings.musicFilesDir + "/closed").c_str(), 0), 0);
    const int status = inChild([&] {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            return false;
        form.buildTree();
        return texts(form.songview) == std::vector<std::string>{"a"} &&
               nodes("Level1") == std::vector<std::string>{"closed=/closed", "open=/open"} &&
               platform.boxes.empty();
    });
    EXPECT_EQ(status, 0);
}

// A song that cannot be opened for reading makes no row, whether its row would come from folder names or
// from its tag (checked as an unprivileged user, since root reads every file).
TEST_F(LibraryScan, UnreadableSongMakesNoRow) {
    song("Rock/a.mp3");
    song("Rock/b.mp3");
    song("c.mp3");
    song("d.mp3");
    std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path()))
        std::filesystem::permissions(entry.path(), std::filesystem::perms::all);
    for (const char* locked : {"/Rock/b.mp3", "/d.mp3"})
        ASSERT_EQ(::chmod((form.settings.musicFilesDir + locked).c_str(), 0200), 0);
    const int status = inChild([&] {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            return false;
        bool right = true;
        for (const bool useTag : {false, true}) {
            form.settings.useTag = useTag;
            form.itemrefresh_Click();
            right = right && texts(form.songview) == std::vector<std::string>{"c", "a"};
        }
        return right && platform.boxes.empty();
    });
    EXPECT_EQ(status, 0);
}

// Refresh empties the lists and the tree and builds them again from the directories as they are now.
TEST_F(LibraryScan, RefreshRebuildsFromTheCurrentDirectories) {
    song("old.mp3");
    form.buildTree();
    form.playlistview_NodeClick(form.playlistview.find("custom"));
    form.songview2.setListTag("something");
    form.StatusBar1.setPanelText(2, "stale");

    form.settings.musicFilesDir = dir.file("other");
    song("Pop/new.mp3", 4000000);
    form.itemrefresh_Click();
    EXPECT_EQ(texts(form.songview), std::vector<std::string>{"new"});
    EXPECT_EQ(nodes("Level1"), std::vector<std::string>{"Pop=/Pop"});
    EXPECT_EQ(form.currentNode, nullptr);
    EXPECT_EQ(form.songview2.listTag(), "");
    EXPECT_TRUE(form.songview2.empty());
    EXPECT_EQ(form.StatusBar1.panelText(1), "1 Song(s) (4:10)");
    EXPECT_EQ(form.StatusBar1.panelText(2), "");
    EXPECT_EQ(platform.busyDepth, 0);
    EXPECT_GE(platform.doEventsCalls, 3);
}

// A list arranged by a column stays arranged after Refresh, in that column's order.
TEST_F(LibraryScan, RefreshKeepsTheArrangement) {
    for (const char* name : {"m", "c", "x", "a"})
        song(std::string(name) + ".mp3");
    form.sortColumns(form.songview, 0);
    form.itemrefresh_Click();
    EXPECT_TRUE(form.songview.sorted());
    EXPECT_EQ(texts(form.songview), (std::vector<std::string>{"a", "c", "m", "x"}));
}

// The names of one folder, in the order a file manager shows them: letter case ignored, digit runs by value,
// punctuation before digits before letters, an accent only after the same plain name.
const std::vector<std::string> kNaturalOrder = {
    "9 Songs",  "10 Songs", "a-b",     "ab",       "apfel", "\xc3\x84pfel", "resume", "r\xc3\xa9sum\xc3\xa9",
    "Resume 2", "Track 1",  "track 2", "Track 10", "Zebra"};

// A folder whose names are all plain (no accent) orders alike, by the cheaper key of our own.
const std::vector<std::string> kPlainOrder = {"(Live)", "01 Intro",   "2 Two",      "10 Ten",
                                              "Alpha",  "alpha beta", "Alpha-Beta", "B",
                                              "b2",     "B10",        "c_d",        "cd"};

std::vector<std::string> shuffled(std::vector<std::string> names) {
    std::reverse(names.begin(), names.end());
    std::rotate(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(names.size() / 3), names.end());
    return names;
}

// Songs, folder nodes, the rows of a folder node and the playlist nodes all come in natural order.
TEST_F(LibraryScan, ListsEachFolderInNaturalOrder) {
    for (const std::string& name : shuffled(kNaturalOrder)) {
        song("Mixed/" + name + ".mp3");
        std::filesystem::create_directories(form.settings.musicFilesDir + "/" + name);
        writeFile(form.settings.playlistDir + "/" + name + ".m3u", "");
    }
    for (const std::string& name : shuffled(kPlainOrder))
        song("Mixed/Plain/" + name + ".mp3");
    form.buildTree();

    std::vector<std::string> expected = kNaturalOrder;
    expected.insert(expected.end(), kPlainOrder.begin(), kPlainOrder.end());
    EXPECT_EQ(texts(form.songview), expected);

    std::vector<std::string> folders;
    for (const auto& node : form.playlistview.find("Level1")->children())
        folders.push_back(node->text);
    std::vector<std::string> withMixed = kNaturalOrder;
    withMixed.insert(std::upper_bound(withMixed.begin(), withMixed.end(), "Mixed",
                                      [&](const std::string& a, const std::string& b) {
                                          return platform.collationKey(a) < platform.collationKey(b);
                                      }),
                     "Mixed");
    EXPECT_EQ(folders, withMixed);

    std::vector<std::string> playlists;
    for (const auto& node : form.playlistview.find("custom")->children())
        playlists.push_back(node->text);
    EXPECT_EQ(playlists, kNaturalOrder);

    TreeNode* mixed = nullptr;
    for (const auto& node : form.playlistview.find("Level1")->children())
        if (node->text == "Mixed")
            mixed = node.get();
    ASSERT_NE(mixed, nullptr);
    form.playlistview_NodeClick(mixed);
    EXPECT_EQ(texts(form.songview2), expected);
    EXPECT_EQ(form.songview2.at(0)->key(), "Key0");
}

// A desktop whose every row takes a moment, so that a scan of a few hundred songs runs long enough to
// report its progress.
class SlowPlatform : public FakePlatform {
public:
    std::string thousandsSeparator() override {
        std::this_thread::sleep_for(std::chrono::microseconds(1500));
        return FakePlatform::thousandsSeparator();
    }
};

// While a long scan runs, panel 1 shows the caller's text and the growing count of songs found, and paint
// events get their turn after each update.
TEST(LibraryScanProgress, ShowsTheCountWhileScanning) {
    TempDir dir;
    SlowPlatform platform;
    Form1 form(platform);
    form.settings.musicFilesDir = dir.file("music");
    form.settings.playlistDir = dir.file("playlists");
    for (int i = 0; i < 600; ++i)
        writeFile(form.settings.musicFilesDir + "/Folder" + std::to_string(i % 3) + "/s" + std::to_string(i) +
                      ".mp3",
                  "");
    std::vector<std::string> shown;
    const auto listening =
        form.StatusBar1.changed.connect([&] { shown.push_back(form.StatusBar1.panelText(1)); });
    form.itemrefresh_Click();

    std::vector<int> counts;
    for (const std::string& text : shown)
        if (text.rfind("Refreshing... ", 0) == 0)
            counts.push_back(std::stoi(text.substr(14)));
    ASSERT_GE(counts.size(), 2u);
    EXPECT_TRUE(std::is_sorted(counts.begin(), counts.end()));
    EXPECT_GT(counts.front(), 0);
    EXPECT_LT(counts.back(), 600);
    EXPECT_GE(platform.doEventsCalls, static_cast<int>(counts.size()) + 3);
    EXPECT_EQ(shown.back(), "600 Song(s) (0:00)");
}

// Closing the window while the walk runs ends it at its next look, on one thread or several: the rows made
// so far stay, and the walk's threads are done when it returns.
class StopsWhenClosing : public ::testing::TestWithParam<int> {};

TEST_P(StopsWhenClosing, EndsTheWalkEarly) {
    TempDir dir;
    struct ClosingPlatform : SlowPlatform {
        std::function<void()> onEvents;
        void doEvents() override {
            SlowPlatform::doEvents();
            if (onEvents)
                onEvents();
        }
    } platform;
    Form1 form(platform);
    form.settings.musicFilesDir = dir.file("music");
    form.settings.playlistDir = dir.file("playlists");
    form.catalogue.walkThreads = GetParam();
    for (int i = 0; i < 600; ++i)
        writeFile(form.settings.musicFilesDir + "/Folder" + std::to_string(i % 6) + "/s" + std::to_string(i) +
                      ".mp3",
                  "");
    form.StatusBar1.setPanelText(1, "Loading...");
    platform.onEvents = [&] { form.closing = true; };
    form.buildTree();
    EXPECT_GT(form.songview.count(), 0);
    EXPECT_LT(form.songview.count(), 600);
}

INSTANTIATE_TEST_SUITE_P(Threads, StopsWhenClosing, ::testing::Values(1, 4));

} // namespace
