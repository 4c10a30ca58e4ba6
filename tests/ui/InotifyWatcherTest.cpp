#include "desktop/InotifyWatcher.h"
#include "Mp3Maker.h"
#include "TempDir.h"
#include "UiTest.h"
#include "desktop/QtPlatform.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

using tunedeck::FolderEvent;
using tunedeck::FolderEvents;
using tunedeck::FolderWatcher;
using tunedeck::test::TempDir;
using Kind = FolderEvent::Kind;

namespace fs = std::filesystem;

namespace {

// Events reach the loop within a few milliseconds; the cap only keeps a broken watcher from hanging.
constexpr int kWaitMs = 10000;

const char* kindName(Kind kind) {
    switch (kind) {
    case Kind::Added:
        return "Added";
    case Kind::Removed:
        return "Removed";
    case Kind::Written:
        return "Written";
    case Kind::FolderGone:
        return "FolderGone";
    case Kind::Overflow:
        return "Overflow";
    }
    return "?";
}

// A real folder watched by the real watcher; every settled batch is taken and kept in `seen`.
class InotifyWatcherTest : public ::testing::Test, protected uitest::WithApp {
protected:
    InotifyWatcherTest() {
        QObject::connect(&watcher, &InotifyWatcher::settled, [this] {
            ++batches;
            for (FolderEvent& e : watcher.takeEvents())
                seen.push_back(std::move(e));
        });
    }

    void SetUp() override { ASSERT_TRUE(watcher.isOpen()); }

    std::string folder(const std::string& name) const {
        fs::create_directories(dir.file(name));
        return dir.file(name);
    }

    // One event as text: its kind, the folder relative to the test's, the name, "/" for a folder.
    std::string describe(const FolderEvent& e) const {
        const std::string where = fs::path(e.folder).lexically_relative(dir.path()).string();
        return std::string(kindName(e.kind)) + " " + where + (e.name.empty() ? "" : ":" + e.name) +
               (e.isFolder ? "/" : "");
    }

    std::vector<std::string> described() const {
        std::vector<std::string> out;
        for (const FolderEvent& e : seen)
            out.push_back(describe(e));
        return out;
    }

    bool sawEvent(const std::string& text) const {
        const std::vector<std::string> all = described();
        return std::find(all.begin(), all.end(), text) != all.end();
    }

    // Spins the event loop until the event `text` has been delivered.
    void waitFor(const std::string& text) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return sawEvent(text); }, kWaitMs))
            << testing::PrintToString(described());
    }

    const FolderEvent* find(const std::string& text) const {
        for (const FolderEvent& e : seen)
            if (describe(e) == text)
                return &e;
        return nullptr;
    }

    // A marker file made after the change under test: once its event is in, every event before it is too.
    void waitForMarker(const std::string& in) {
        static int count = 0;
        const std::string name = "marker" + std::to_string(++count);
        tunedeck::test::writeFile(dir.file(in + "/" + name), "");
        waitFor("Added " + in + ":" + name);
    }

    TempDir dir;
    InotifyWatcher watcher;
    FolderEvents seen;
    int batches = 0;
};

} // namespace

// A song copied in shows as Added then Written (its bytes closed), with no cookie.
TEST_F(InotifyWatcherTest, ASongMadeIsAddedThenWritten) {
    ASSERT_EQ(watcher.watch(folder("music")), FolderWatcher::Watch::Watching);
    ASSERT_TRUE(tunedeck::sample::writeSilentMp3(dir.file("music/Song.mp3"), 1000));
    ASSERT_NO_FATAL_FAILURE(waitFor("Written music:Song.mp3"));
    const std::vector<std::string> all = described();
    const auto added = std::find(all.begin(), all.end(), "Added music:Song.mp3");
    ASSERT_NE(added, all.end());
    EXPECT_LT(added - all.begin(), std::find(all.begin(), all.end(), "Written music:Song.mp3") - all.begin());
    EXPECT_EQ(find("Added music:Song.mp3")->cookie, 0u);
}

// A tagger rewriting a song in place shows it Written; `touch` of its times shows it Written too.
TEST_F(InotifyWatcherTest, RewritingAndTouchingShowAsWritten) {
    tunedeck::test::writeFile(dir.file("music/Old.mp3"), "ID3");
    tunedeck::test::writeFile(dir.file("music/Touched.mp3"), "ID3");
    ASSERT_EQ(watcher.watch(dir.file("music")), FolderWatcher::Watch::Watching);
    std::ofstream(dir.file("music/Old.mp3"), std::ios::binary | std::ios::app) << "more";
    ASSERT_NO_FATAL_FAILURE(waitFor("Written music:Old.mp3"));
    ASSERT_EQ(QProcess::execute("touch", {QString::fromStdString(dir.file("music/Touched.mp3"))}), 0);
    ASSERT_NO_FATAL_FAILURE(waitFor("Written music:Touched.mp3"));
    EXPECT_FALSE(sawEvent("Added music:Old.mp3"));
}

// A song moved from one watched folder to another gives its Removed and Added halves, in that order,
// sharing one cookie that no other rename has.
TEST_F(InotifyWatcherTest, ARenameAcrossFoldersPairsItsHalves) {
    tunedeck::test::writeFile(dir.file("music/Jazz/Blue.mp3"), "ID3");
    tunedeck::test::writeFile(dir.file("music/Jazz/Green.mp3"), "ID3");
    ASSERT_EQ(watcher.watch(folder("music/Jazz")), FolderWatcher::Watch::Watching);
    ASSERT_EQ(watcher.watch(folder("music/Rock")), FolderWatcher::Watch::Watching);
    fs::rename(dir.file("music/Jazz/Blue.mp3"), dir.file("music/Rock/Loud.mp3"));
    fs::rename(dir.file("music/Jazz/Green.mp3"), dir.file("music/Jazz/Teal.mp3"));
    ASSERT_NO_FATAL_FAILURE(waitFor("Added music/Jazz:Teal.mp3"));
    const FolderEvent* out = find("Removed music/Jazz:Blue.mp3");
    const FolderEvent* in = find("Added music/Rock:Loud.mp3");
    ASSERT_NE(out, nullptr);
    ASSERT_NE(in, nullptr);
    EXPECT_LT(out, in);
    EXPECT_NE(out->cookie, 0u);
    EXPECT_EQ(out->cookie, in->cookie);
    EXPECT_NE(find("Removed music/Jazz:Green.mp3")->cookie, out->cookie);
    EXPECT_EQ(find("Removed music/Jazz:Green.mp3")->cookie, find("Added music/Jazz:Teal.mp3")->cookie);
}

// A song deleted shows as Removed without a cookie; a folder made and removed shows as a folder.
TEST_F(InotifyWatcherTest, DeletionsAndFoldersAreTold) {
    tunedeck::test::writeFile(dir.file("music/Gone.mp3"), "ID3");
    ASSERT_EQ(watcher.watch(dir.file("music")), FolderWatcher::Watch::Watching);
    fs::remove(dir.file("music/Gone.mp3"));
    fs::create_directory(dir.file("music/Album"));
    fs::remove(dir.file("music/Album"));
    ASSERT_NO_FATAL_FAILURE(waitFor("Removed music:Album/"));
    EXPECT_EQ(find("Removed music:Gone.mp3")->cookie, 0u);
    EXPECT_TRUE(sawEvent("Added music:Album/"));
}

// A folder made inside a watched one is watched from then on, without being asked: what a copy puts into
// it is told under its path, and so is a folder made inside that one.
TEST_F(InotifyWatcherTest, AFolderMadeInAWatchedOneIsWatchedAtOnce) {
    ASSERT_EQ(watcher.watch(folder("music")), FolderWatcher::Watch::Watching);
    fs::create_directory(dir.file("music/Album"));
    ASSERT_NO_FATAL_FAILURE(waitFor("Added music:Album/"));
    fs::create_directory(dir.file("music/Album/Disc 2"));
    ASSERT_NO_FATAL_FAILURE(waitFor("Added music/Album:Disc 2/"));
    tunedeck::test::writeFile(dir.file("music/Album/Disc 2/Song.mp3"), "ID3");
    ASSERT_NO_FATAL_FAILURE(waitFor("Written music/Album/Disc 2:Song.mp3"));
    // The core's own watch of it finds it watched already.
    EXPECT_EQ(watcher.watch(dir.file("music/Album")), FolderWatcher::Watch::Watching);
}

// The watched folder deleted, or moved away, is FolderGone and no longer watched: a file made in it
// afterwards (under its new name) tells nothing, while its parent still reports.
TEST_F(InotifyWatcherTest, AWatchedFolderThatGoesIsGone) {
    ASSERT_EQ(watcher.watch(folder("music")), FolderWatcher::Watch::Watching);
    ASSERT_EQ(watcher.watch(folder("music/Deleted")), FolderWatcher::Watch::Watching);
    ASSERT_EQ(watcher.watch(folder("music/Moved")), FolderWatcher::Watch::Watching);
    ASSERT_EQ(watcher.watchedFolders(), 3u);
    fs::remove_all(dir.file("music/Deleted"));
    fs::rename(dir.file("music/Moved"), dir.file("Elsewhere"));
    ASSERT_NO_FATAL_FAILURE(waitFor("FolderGone music/Moved/"));
    ASSERT_NO_FATAL_FAILURE(waitFor("FolderGone music/Deleted/"));
    EXPECT_TRUE(sawEvent("Removed music:Deleted/"));
    EXPECT_TRUE(sawEvent("Removed music:Moved/"));
    EXPECT_EQ(watcher.watchedFolders(), 1u);

    tunedeck::test::writeFile(dir.file("Elsewhere/Late.mp3"), "ID3");
    ASSERT_NO_FATAL_FAILURE(waitForMarker("music"));
    for (const FolderEvent& e : seen)
        EXPECT_NE(e.name, "Late.mp3") << describe(e);
    // The same name made again is a new folder the core has not asked to watch.
    EXPECT_EQ(watcher.watch(folder("music/Moved")), FolderWatcher::Watch::Watching);
}

// Unwatching a folder stops its events and keeps the others'; unwatching all stops every one.
TEST_F(InotifyWatcherTest, UnwatchedFoldersTellNothing) {
    ASSERT_EQ(watcher.watch(folder("a")), FolderWatcher::Watch::Watching);
    ASSERT_EQ(watcher.watch(folder("b")), FolderWatcher::Watch::Watching);
    watcher.unwatch(dir.file("a"));
    tunedeck::test::writeFile(dir.file("a/Quiet.mp3"), "");
    ASSERT_NO_FATAL_FAILURE(waitForMarker("b"));
    EXPECT_FALSE(sawEvent("Added a:Quiet.mp3"));
    EXPECT_EQ(watcher.watchedFolders(), 1u);

    ASSERT_EQ(watcher.watch(folder("c")), FolderWatcher::Watch::Watching);
    watcher.unwatchAll();
    EXPECT_EQ(watcher.watchedFolders(), 0u);
    ASSERT_EQ(watcher.watch(folder("d")), FolderWatcher::Watch::Watching);
    tunedeck::test::writeFile(dir.file("b/Quiet.mp3"), "");
    tunedeck::test::writeFile(dir.file("c/Quiet.mp3"), "");
    ASSERT_NO_FATAL_FAILURE(waitForMarker("d"));
    EXPECT_FALSE(sawEvent("Added b:Quiet.mp3"));
    EXPECT_FALSE(sawEvent("Added c:Quiet.mp3"));
}

// One folder watched under two names (the playlist folder reached through a link) reports under both;
// unwatching one name keeps the other's watch.
TEST_F(InotifyWatcherTest, TwoNamesOfOneFolderBothReport) {
    fs::create_directories(dir.file("music/Lists"));
    fs::create_directory_symlink(dir.file("music/Lists"), dir.file("lists"));
    ASSERT_EQ(watcher.watch(dir.file("music/Lists")), FolderWatcher::Watch::Watching);
    ASSERT_EQ(watcher.watch(dir.file("lists")), FolderWatcher::Watch::Watching);
    tunedeck::test::writeFile(dir.file("music/Lists/Party.m3u"), "a.mp3\r\n");
    ASSERT_NO_FATAL_FAILURE(waitFor("Written music/Lists:Party.m3u"));
    ASSERT_NO_FATAL_FAILURE(waitFor("Written lists:Party.m3u"));
    watcher.unwatch(dir.file("music/Lists"));
    tunedeck::test::writeFile(dir.file("lists/Chill.m3u"), "b.mp3\n");
    ASSERT_NO_FATAL_FAILURE(waitFor("Written lists:Chill.m3u"));
    EXPECT_FALSE(sawEvent("Written music/Lists:Chill.m3u"));
}

// A folder that is not there, or a file where the folder should be, cannot be watched.
TEST_F(InotifyWatcherTest, WhatIsNoFolderFails) {
    tunedeck::test::writeFile(dir.file("song.mp3"), "ID3");
    EXPECT_EQ(watcher.watch(dir.file("missing")), FolderWatcher::Watch::Failed);
    EXPECT_EQ(watcher.watch(dir.file("song.mp3")), FolderWatcher::Watch::Failed);
    EXPECT_EQ(watcher.watchedFolders(), 0u);
}

// The kernel refusing more watches (max_user_watches) is LimitReached; any other refusal is Failed. Neither
// leaves a watch behind.
TEST_F(InotifyWatcherTest, RefusedWatchesSayWhy) {
    int refusal = ENOSPC;
    watcher.setAddWatch([&](int, const char*, std::uint32_t) {
        errno = refusal;
        return -1;
    });
    EXPECT_EQ(watcher.watch(folder("music")), FolderWatcher::Watch::LimitReached);
    refusal = EACCES;
    EXPECT_EQ(watcher.watch(folder("music")), FolderWatcher::Watch::Failed);
    refusal = ENOMEM;
    EXPECT_EQ(watcher.watch(folder("music")), FolderWatcher::Watch::Failed);
    EXPECT_EQ(watcher.watchedFolders(), 0u);
}

// A burst (an album of 2,000 songs copied) settles into a few batches, not one an event.
TEST_F(InotifyWatcherTest, ABurstComesInFewBatches) {
    ASSERT_EQ(watcher.watch(folder("music")), FolderWatcher::Watch::Watching);
    for (int i = 0; i < 2000; ++i)
        tunedeck::test::writeFile(dir.file("music/Song " + std::to_string(i) + ".mp3"), "ID3");
    ASSERT_NO_FATAL_FAILURE(waitFor("Written music:Song 1999.mp3"));
    EXPECT_EQ(
        std::count_if(seen.begin(), seen.end(), [](const FolderEvent& e) { return e.kind == Kind::Added; }),
        2000);
    // Each batch waits at most half a second: even a slow machine makes the files in a few of them.
    EXPECT_LE(batches, 20);
}

// More events than the kernel queues while the program is busy come as an Overflow.
TEST_F(InotifyWatcherTest, AFullKernelQueueIsAnOverflow) {
    std::ifstream limit("/proc/sys/fs/inotify/max_queued_events");
    long queued = 0;
    limit >> queued;
    if (queued <= 0 || queued > 200000)
        GTEST_SKIP() << "max_queued_events is " << queued;
    ASSERT_EQ(watcher.watch(folder("music")), FolderWatcher::Watch::Watching);
    // No event is read while these are made: the loop does not run.
    for (long i = 0; i < queued / 2 + 100; ++i)
        tunedeck::test::writeFile(dir.file("music/" + std::to_string(i)), "");
    ASSERT_NO_FATAL_FAILURE(waitFor("Overflow "));
}

// Events the window cannot take for long (a dialog left open beside a busy download) are not held
// without end: past the most held they become one Overflow, followed by what came after.
TEST(InotifyWatcherHeld, TooManyHeldBecomeOneOverflow) {
    uitest::app();
    TempDir dir;
    InotifyWatcher watcher;
    fs::create_directories(dir.file("music"));
    ASSERT_EQ(watcher.watch(dir.file("music")), FolderWatcher::Watch::Watching);
    QSignalSpy settled(&watcher, &InotifyWatcher::settled);
    const auto files = static_cast<int>(InotifyWatcher::kMostHeld / 2 + 1000);
    for (int i = 0; i < files; ++i) {
        tunedeck::test::writeFile(dir.file("music/" + std::to_string(i)), "");
        // Read as they come, so that the kernel's own queue never overflows.
        if (i % 500 == 0 && i + 500 < files)
            QCoreApplication::processEvents();
    }
    const std::string last = std::to_string(files - 1);
    // The last files' events are still unread: they start one more settling.
    const int before = settled.count();
    ASSERT_TRUE(QTest::qWaitFor([&] { return settled.count() > before; }, kWaitMs));
    const FolderEvents held = watcher.takeEvents();
    ASSERT_FALSE(held.empty());
    EXPECT_EQ(held.front().kind, Kind::Overflow);
    EXPECT_LT(held.size(), 10000u);
    EXPECT_EQ(held.back().name, last);
}

// The kernel's watches on the watcher's descriptor, as /proc lists them.
int kernelWatches() {
    int count = 0;
    for (const fs::directory_entry& e : fs::directory_iterator("/proc/self/fdinfo")) {
        std::ifstream in(e.path());
        for (std::string line; std::getline(in, line);)
            count += line.rfind("inotify wd:", 0) == 0 ? 1 : 0;
    }
    return count;
}

// Watches asked for in a rush get their files' writes a moment later: once asked, a rewrite is told.
TEST_F(InotifyWatcherTest, WritesAskedForLaterAreTold) {
    tunedeck::test::writeFile(dir.file("music/Old.mp3"), "ID3");
    watcher.setFullWatchBudget(0);
    ASSERT_EQ(watcher.watch(dir.file("music")), FolderWatcher::Watch::Watching);
    tunedeck::test::writeFile(dir.file("music/New.mp3"), "ID3");
    ASSERT_NO_FATAL_FAILURE(waitFor("Added music:New.mp3"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return watcher.laterWatches() == 0; }, kWaitMs));
    std::ofstream(dir.file("music/Old.mp3"), std::ios::binary | std::ios::app) << "more";
    ASSERT_NO_FATAL_FAILURE(waitFor("Written music:Old.mp3"));
}

// A folder given up, or gone, before its writes were asked for leaves no kernel watch behind.
TEST_F(InotifyWatcherTest, NoWatchOutlivesItsFolder) {
    watcher.setFullWatchBudget(0);
    const int before = kernelWatches();
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ(watcher.watch(folder("music/" + std::to_string(i))), FolderWatcher::Watch::Watching);
    for (int i = 0; i < 25; ++i)
        watcher.unwatch(dir.file("music/" + std::to_string(i)));
    for (int i = 25; i < 50; ++i)
        fs::rename(dir.file("music/" + std::to_string(i)), dir.file("moved" + std::to_string(i)));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return watcher.laterWatches() == 0 && watcher.watchedFolders() == 0 && kernelWatches() == before;
        },
        kWaitMs))
        << kernelWatches() - before << " left";
}

namespace {

struct MountCase {
    const char* name;
    long type;
    FolderWatcher::Watch expected;
};

class InotifyMountTest : public InotifyWatcherTest, public ::testing::WithParamInterface<MountCase> {};

} // namespace

// A folder on a network or FUSE mount gives NoEvents and gets no watch (its changes would not be seen);
// local file systems are watched.
TEST_P(InotifyMountTest, FileSystemTypeDecidesTheWatch) {
    const MountCase& c = GetParam();
    std::vector<std::string> asked;
    watcher.setFileSystemType([&](const std::string& f) -> std::optional<long> {
        asked.push_back(f);
        return c.type;
    });
    EXPECT_EQ(watcher.watch(folder("music")), c.expected);
    EXPECT_EQ(asked, std::vector<std::string>{dir.file("music")});
    EXPECT_EQ(watcher.watchedFolders(), c.expected == FolderWatcher::Watch::Watching ? 1u : 0u);
    EXPECT_EQ(InotifyWatcher::givesEvents(c.type), c.expected == FolderWatcher::Watch::Watching);
}

INSTANTIATE_TEST_SUITE_P(
    Mounts, InotifyMountTest,
    ::testing::Values(MountCase{"Fuse", 0x65735546, FolderWatcher::Watch::NoEvents},
                      MountCase{"Nfs", 0x6969, FolderWatcher::Watch::NoEvents},
                      MountCase{"Cifs", static_cast<long>(0xFF534D42), FolderWatcher::Watch::NoEvents},
                      MountCase{"Smb2", static_cast<long>(0xFE534D42), FolderWatcher::Watch::NoEvents},
                      MountCase{"Smb", 0x517B, FolderWatcher::Watch::NoEvents},
                      MountCase{"NineP", 0x01021997, FolderWatcher::Watch::NoEvents},
                      MountCase{"Ext4", 0xEF53, FolderWatcher::Watch::Watching},
                      MountCase{"Tmpfs", 0x01021994, FolderWatcher::Watch::Watching},
                      MountCase{"Btrfs", 0x9123683E, FolderWatcher::Watch::Watching},
                      MountCase{"Vfat", 0x4D44, FolderWatcher::Watch::Watching}),
    [](const ::testing::TestParamInfo<MountCase>& mount) { return std::string(mount.param.name); });

// A CIFS magic number as a 32-bit system's signed f_type gives it still names a network mount.
TEST(InotifyFileSystems, SignedMagicNumbersStillMatch) {
    EXPECT_FALSE(InotifyWatcher::givesEvents(static_cast<long>(static_cast<std::int32_t>(0xFF534D42))));
    EXPECT_FALSE(InotifyWatcher::givesEvents(static_cast<long>(static_cast<std::int32_t>(0xFE534D42))));
}

// The desktop gives the program one open watcher, the same each time it is asked.
TEST(InotifyWatcherDesktop, TheDesktopGivesOneWatcher) {
    uitest::app();
    QtPlatform platform;
    InotifyWatcher* watcher = platform.watcher();
    ASSERT_NE(watcher, nullptr);
    EXPECT_TRUE(watcher->isOpen());
    EXPECT_EQ(platform.folderWatcher(), static_cast<tunedeck::FolderWatcher*>(watcher));
    EXPECT_EQ(platform.watcher(), watcher);
}
