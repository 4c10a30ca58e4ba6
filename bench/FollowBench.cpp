// Measures following the songs folder on a generated library of 100,000 songs in 1,000 album folders:
// what watching adds to the start, what it keeps a folder, how soon one song copied in is shown, and what
// 10,000 songs copied in cost beside listing those songs alone. Each figure is printed beside its goal.
//
//   bench_FollowBench [folder]
//
// Without a folder the library goes to a fresh folder under $TMPDIR or /tmp, removed afterwards.

#include "BenchPlatform.h"
#include "BenchSupport.h"
#include "Form1.h"
#include "Mp3Maker.h"

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <malloc.h>
#include <set>
#include <string>
#include <vector>

using namespace tunedeck;
namespace fs = std::filesystem;

namespace {

constexpr int kCategories = 10;
constexpr int kArtists = 10;
constexpr int kAlbums = 10;
constexpr int kSongsPerAlbum = 100;
constexpr int kCopiedAlbums = 100; // of kSongsPerAlbum songs: 10,000 copied in
constexpr int kRuns = 5;
constexpr int kWidth = 46;

// A watcher as cheap as the kernel's answer allows: each watch is taken, nothing is called.
class CountingWatcher : public FolderWatcher {
public:
    int watches = 0;
    Watch watch(const std::string& /*folder*/) override {
        ++watches;
        return Watch::Watching;
    }
    void unwatch(const std::string& /*folder*/) override {}
    void unwatchAll() override { watches = 0; }
};

class FollowPlatform : public bench::BenchPlatform {
public:
    CountingWatcher watcher;
    FolderWatcher* folderWatcher() override { return &watcher; }
};

double best(const std::function<double()>& run) {
    double t = 1e9;
    for (int i = 0; i < kRuns; ++i)
        t = std::min(t, run());
    return t;
}

void makeSong(const std::string& path, int n) {
    sample::Mp3Tag tag;
    tag.title = "Song " + std::to_string(n);
    tag.artist = "Artist";
    tag.album = "Album";
    // Three silent frames, where the walk looks for the first one.
    std::string frame(417, '\0');
    frame.replace(0, 4, "\xFF\xFB\x90\x00", 4);
    bench::writeSparseSong(path, 4'000'000, frame + frame + frame, sample::id3v1Block(tag));
}

void makeAlbums(const std::string& folder, int albums, int first) {
    int n = first;
    for (int b = 0; b < albums; ++b) {
        const std::string album = folder + "/Album " + std::to_string(b);
        fs::create_directories(album);
        for (int s = 0; s < kSongsPerAlbum; ++s)
            makeSong(album + "/Song " + std::to_string(s) + ".mp3", n++);
    }
}

void goal(const char* what, double value, const char* unit, double limit) {
    std::printf("%-*s %9.2f %s  (goal <= %.0f %s) %s\n", kWidth, what, value, unit, limit, unit,
                value <= limit ? "ok" : "OVER");
}

} // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "C.UTF-8");
    const bool own = argc < 2;
    const std::string root = own ? bench::freshFolder("tunedeck-follow") : std::string(argv[1]);
    if (root.empty())
        return 1;
    const std::string music = root + "/music";
    const std::string playlists = root + "/playlists";
    fs::create_directories(playlists);
    if (!fs::exists(music)) {
        std::printf("Making the library under %s ...\n", root.c_str());
        for (int c = 0; c < kCategories; ++c)
            for (int a = 0; a < kArtists; ++a)
                makeAlbums(music + "/Category " + std::to_string(c) + "/Artist " + std::to_string(a), kAlbums,
                           (c * kArtists + a) * kAlbums * kSongsPerAlbum);
    }

    // What an earlier run on the same folder copied in goes first.
    const std::string artist = "/Category 0/Artist New";
    const std::string album = "/Category 3/Artist 4/Album 5";
    fs::remove_all(music + artist);
    for (int i = 0; i < kRuns; ++i)
        fs::remove(music + album + "/Copied " + std::to_string(i) + ".mp3");

    FollowPlatform platform;
    Form1 form(platform);
    form.initGenres();
    form.settings.musicFilesDir = music;
    form.settings.playlistDir = playlists;

    // The walk with and without the folders it meets written down, then the watches taken.
    auto walk = [&](bool following) {
        ListView list(form.songview.columns());
        TreeView tree;
        for (const char* level : {"Level1", "Level2", "Level3"})
            tree.add(nullptr, level, "", 0);
        ScanHooks hooks;
        hooks.rowFormat = [&] { return form.rowFormat(); };
        hooks.nameKey = [&](const std::string& name) { return platform.collationKey(name); };
        hooks.rowFailed = [](const errors::SongNotRead&) {};
        form.followed.folders.clear();
        if (following)
            hooks.folderMet = [&](const std::string& category, bool entered, const FolderStamp& opened) {
                form.followed.folders[category] = {entered, false, opened};
            };
        int counter = 0;
        return bench::seconds([&] {
            form.catalogue.scanFolder("", 0, list, tree, {RowOptions::library(), true}, counter, hooks);
        });
    };
    walk(false); // warm the cache
    const double bare = best([&] { return walk(false); });
    const double noted = best([&] { return walk(true); });
    const double watching = best([&] { return bench::seconds([&] { form.startWatching(); }); });
    const auto folders = form.followed.folders.size();
    std::printf("%zu folders, %d watched\n", folders, platform.watcher.watches);
    goal("start: walk noting folders + watches, added", (std::max(0.0, noted - bare) + watching) * 1000, "ms",
         20);

    // What the followed folders keep: the same again, counted by the allocator.
    {
        const auto before = ::mallinfo2().uordblks;
        auto copy = std::make_unique<FollowedFolders>();
        copy->folders = form.followed.folders;
        const auto after = ::mallinfo2().uordblks;
        goal("memory a folder", static_cast<double>(after - before) / static_cast<double>(folders), "bytes",
             200);
    }

    // The library as the program shows it, arranged by name.
    form.buildTree();
    form.startWatching();
    form.sortColumns(form.songview, 0);
    std::printf("%d songs shown\n", form.songview.count());

    // One song copied into an album: the core's share of the delay (the watcher settles on top of it).
    double one = 1e9;
    for (int i = 0; i < kRuns; ++i) {
        const std::string name = "Copied " + std::to_string(i) + ".mp3";
        makeSong(music + album + "/" + name, 0);
        one =
            std::min(one, bench::seconds([&] {
                         form.folders_Changed({{FolderEvent::Kind::Added, music + album, name, false, 0},
                                               {FolderEvent::Kind::Written, music + album, name, false, 0}});
                     }));
    }
    goal("one song copied in, shown after", one * 1000, "ms", 1000);

    // 10,000 songs copied in as a new artist, beside listing those songs alone into an empty list arranged
    // as songview is.
    makeAlbums(music + artist, kCopiedAlbums, 1'000'000);
    const auto listAlone = [&] {
        ListView list(form.songview.columns());
        if (form.songview.sorted()) {
            list.setCollator([&](const std::string& text) { return platform.collationKey(text); });
            list.setSortKey(form.songview.sortKey());
            list.setSortOrder(form.songview.sortOrder());
            list.setSorted(true);
        }
        TreeView tree;
        for (const char* level : {"Level1", "Level2", "Level3"})
            tree.add(nullptr, level, "", 0);
        int counter = 0;
        ScanHooks hooks;
        hooks.rowFormat = [&] { return form.rowFormat(); };
        hooks.nameKey = [&](const std::string& name) { return platform.collationKey(name); };
        hooks.rowFailed = [](const errors::SongNotRead&) {};
        return bench::seconds([&] {
            form.catalogue.scanFolder(artist, 2, list, tree, {RowOptions::library(), true}, counter, hooks);
        });
    };
    auto copyIn = [&](const char* what) {
        const double alone = best(listAlone);
        double copied = 1e9;
        for (int i = 0; i < kRuns; ++i) {
            copied = std::min(copied, bench::seconds([&] {
                                  form.folders_Changed({{FolderEvent::Kind::Added, music + "/Category 0",
                                                         "Artist New", true, 0}});
                              }));
            const int shown = form.songview.count();
            // Taken away again for the next run, as if moved out.
            fs::rename(music + artist, root + "/aside");
            form.folders_Changed(
                {{FolderEvent::Kind::Removed, music + "/Category 0", "Artist New", true, 0}});
            fs::rename(root + "/aside", music + artist);
            if (i == 0)
                std::printf("%d songs shown with the copy, %d after it went\n", shown, form.songview.count());
        }
        bench::row(kWidth, what, copied, alone, 1.5);
    };
    copyIn("10,000 songs copied in (list arranged by name)");
    form.songview.setSorted(false);
    copyIn("10,000 songs copied in (list in walk order)");

    if (own)
        fs::remove_all(root);
    return 0;
}
