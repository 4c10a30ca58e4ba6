// What following the folders costs: the start-up time and memory watching adds, how soon one song copied
// in is shown, and 10,000 songs copied in beside listing them alone.
//
// Usage: bench_WatchBench [--songs N] [--rounds N] [FOLDER]
// FOLDER holds music/ and playlists/; a music/ already there is used as it stands, else the library (1,000
// folders) is made there and kept. Without FOLDER the library goes to a temporary folder removed at the
// end. Qt draws off screen unless QT_QPA_PLATFORM says otherwise.

#include "BenchSupport.h"
#include "Form1.h"
#include "Mp3Maker.h"
#include "UiBenchSupport.h"
#include "app/MainWindow.h"
#include "app/QtWindowHost.h"
#include "desktop/InotifyWatcher.h"
#include "desktop/QtPlatform.h"
#include "views/SongListView.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <malloc.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using tunedeck::bench::median;
using tunedeck::bench::seconds;

namespace {

constexpr double kStartGoalMs = 20;
constexpr double kBytesGoal = 200;
constexpr double kShownGoalS = 1;
constexpr double kBurstGoal = 1.5;
constexpr int kBurstSongs = 10000;
// A change not shown by then will not be: the rules that follow the folders are missing.
constexpr int kGiveUpMs = 5000;

struct Options {
    int songs = 100000;
    int rounds = 5;
    std::string folder;
};

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--songs" && i + 1 < argc)
            o.songs = std::atoi(argv[++i]);
        else if (arg == "--rounds" && i + 1 < argc)
            o.rounds = std::atoi(argv[++i]);
        else if (!arg.empty() && arg[0] != '-' && o.folder.empty())
            o.folder = arg;
        else
            return false;
    }
    return o.songs > 0 && o.rounds > 0;
}

// The desktop without a folder watch: the core then checks every folder on its timer.
class UnwatchedPlatform : public QtPlatform {
public:
    tunedeck::FolderWatcher* folderWatcher() override { return nullptr; }
};

// A form over the library, with its tree built unless told, as start-up leaves it just before watching.
struct Loaded {
    Loaded(const fs::path& root, bool watched, bool build = true) {
        platform = watched ? std::make_unique<QtPlatform>() : std::make_unique<UnwatchedPlatform>();
        form = std::make_unique<tunedeck::Form1>(*platform, host);
        tunedeck::bench::prepare(*form, root);
        if (build)
            form->buildTree();
    }
    std::unique_ptr<QtPlatform> platform;
    QtWindowHost host;
    std::unique_ptr<tunedeck::Form1> form;
};

// Runs the event loop until `done` holds or `limitMs` passes; false when it never held.
bool spinUntil(const std::function<bool()>& done, int limitMs) {
    QTimer wake;
    wake.start(20);
    const auto until = Clock::now() + std::chrono::milliseconds(limitMs);
    while (!done()) {
        if (Clock::now() >= until)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

std::size_t heapInUse() {
    return mallinfo2().uordblks;
}

std::vector<std::string> foldersBelow(const fs::path& root) {
    std::vector<std::string> out{root.string()};
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(root))
        if (e.is_directory())
            out.push_back(e.path().string());
    return out;
}

void startCost(const fs::path& root, const Options& o) {
    std::vector<double> with;
    std::vector<double> without;
    std::size_t watched = 0;
    double bytesPerFolder = 0;
    for (int i = 0; i < o.rounds; ++i) {
        Loaded bare(root, false);
        without.push_back(seconds([&] { bare.form->startWatching(); }));
        Loaded real(root, true);
        const std::size_t before = heapInUse();
        with.push_back(seconds([&] { real.form->startWatching(); }));
        InotifyWatcher* watcher = real.platform->watcher();
        // A folder whose files' writes are still to be asked for holds its name twice until then.
        spinUntil([&] { return watcher->laterWatches() == 0; }, 10000);
        watched = watcher->watchedFolders();
        if (watched > 0)
            bytesPerFolder = static_cast<double>(heapInUse() - before) / static_cast<double>(watched);
    }
    const double added = (median(with) - median(without)) * 1000;
    std::printf("start-up added by watching (startWatching, real watcher %.2f ms - none %.2f ms):\n"
                "  %8.2f ms  (goal <= %.0f ms) %s\n",
                median(with) * 1000, median(without) * 1000, added, kStartGoalMs,
                added <= kStartGoalMs ? "ok" : "OVER");
    if (watched > 0)
        std::printf(
            "memory of startWatching a watched folder (%zu folders): %6.0f bytes  (goal <= %.0f) %s\n",
            watched, bytesPerFolder, kBytesGoal, bytesPerFolder <= kBytesGoal ? "ok" : "OVER");
    else
        std::printf("memory of startWatching a watched folder: n/a, it watched no folder\n");

    // The watcher's own share, whatever the core does around it: every folder of the tree watched.
    const std::vector<std::string> folders = foldersBelow(root / "music");
    std::vector<double> calls;
    std::vector<double> complete;
    double watcherBytes = 0;
    for (int i = 0; i < o.rounds; ++i) {
        InotifyWatcher watcher;
        const std::size_t before = heapInUse();
        const auto start = Clock::now();
        calls.push_back(seconds([&] {
            for (const std::string& f : folders)
                watcher.watch(f);
        }));
        spinUntil([&] { return watcher.laterWatches() == 0; }, 10000);
        complete.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        watcherBytes =
            static_cast<double>(heapInUse() - before) / static_cast<double>(watcher.watchedFolders());
    }
    std::printf(
        "the watcher alone, %zu folders watched: %.2f ms, %6.0f bytes a folder  (goal <= %.0f) %s\n"
        "  their files' writes watched too after %.1f ms, asked for between events; the kernel's own\n"
        "  watch, about 1 KB, is not the program's memory\n",
        folders.size(), median(calls) * 1000, watcherBytes, kBytesGoal,
        watcherBytes <= kBytesGoal ? "ok" : "OVER", median(complete) * 1000);
}

// The form on a shown window that follows the folders as the program does once started.
struct Following {
    explicit Following(const fs::path& root) : loaded(root, true, false) {
        window = std::make_unique<MainWindow>(*loaded.form);
        tunedeck::bench::showWindow(*window, *loaded.form, *loaded.platform, loaded.host);
        loaded.form->buildTree();
        loaded.form->updatePanel1();
        loaded.form->startWatching();
        window->followFolders(loaded.platform->watcher());
        // What start-up stirred settles before anything is timed.
        spinUntil([] { return false; }, 300);
    }
    int shownRows() const { return window->songview()->model()->rowCount(); }
    Loaded loaded;
    std::unique_ptr<MainWindow> window;
};

void oneSongDelay(const fs::path& root, const Options& o) {
    Following f(root);
    tunedeck::Form1& form = *f.loaded.form;
    const std::vector<std::string> folders = foldersBelow(root / "music");
    std::string source;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(root / "music"))
        if (e.is_regular_file()) {
            source = e.path().string();
            break;
        }
    std::vector<double> delays;
    int missed = 0;
    for (int i = 0; i < o.rounds; ++i) {
        const int before = form.songview.count();
        const std::string target = folders[(folders.size() - 1) * static_cast<std::size_t>(i + 1) /
                                           static_cast<std::size_t>(o.rounds)] +
                                   "/Copied " + std::to_string(i) + ".mp3";
        const auto start = Clock::now();
        fs::copy_file(source, target);
        if (!spinUntil(
                [&] { return form.songview.count() > before && f.shownRows() == form.songview.count(); },
                kGiveUpMs)) {
            ++missed;
            // Never shown at all: the next tries would only wait as long.
            if (delays.empty())
                break;
            continue;
        }
        f.window->songview()->viewport()->repaint();
        delays.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
    if (delays.empty()) {
        std::printf("one song copied in until songview shows it: not shown within %d ms in %d tries\n",
                    kGiveUpMs, missed);
        return;
    }
    const double d = median(delays);
    std::printf(
        "one song copied in until songview shows it: median %.0f ms, worst %.0f ms  (goal <= %.0f s) %s\n",
        d * 1000, *std::max_element(delays.begin(), delays.end()) * 1000, kShownGoalS,
        d <= kShownGoalS && missed == 0 ? "ok" : "OVER");
}

// A tree of 10 artists of 10 albums of 100 songs, outside the songs folder, to be copied in.
fs::path makeIncoming(const fs::path& root) {
    const fs::path tree = root / "incoming" / "New Genre";
    if (fs::exists(tree))
        return tree;
    for (int i = 0; i < kBurstSongs; ++i) {
        const fs::path album =
            tree / ("New Artist " + std::to_string(i / 1000)) / ("New Album " + std::to_string(i / 100 % 10));
        if (i % 100 == 0)
            fs::create_directories(album);
        tunedeck::sample::writeSilentMp3((album / ("New Song " + std::to_string(i) + ".mp3")).string(), 417);
    }
    return tree;
}

void burst(const fs::path& root, const Options& o) {
    const fs::path incoming = makeIncoming(root);
    // Listing those songs alone, once they are in place: a walk of just their folders, into songview2 of
    // the shown window as when their folder is opened, until they are drawn. The walk by itself is printed
    // too.
    const fs::path placed = root / "music" / "Listed Genre";
    if (!fs::exists(placed))
        fs::copy(incoming, placed, fs::copy_options::recursive);
    std::vector<double> walking;
    std::vector<double> listing;
    for (int i = 0; i < o.rounds; ++i) {
        {
            Loaded fresh(root, false);
            tunedeck::ListView& list = fresh.form->songview2;
            int counter = 0;
            walking.push_back(seconds([&] {
                fresh.form->scanFolder("/Listed Genre", 1, list, {tunedeck::RowOptions::library(), false},
                                       counter);
            }));
        }
        Following f(root);
        tunedeck::ListView& list = f.loaded.form->songview2;
        int counter = 0;
        listing.push_back(seconds([&] {
            f.loaded.form->scanFolder("/Listed Genre", 1, list, {tunedeck::RowOptions::library(), false},
                                      counter);
            f.window->songview2()->viewport()->repaint();
        }));
        if (list.count() != kBurstSongs)
            std::fprintf(stderr, "the listing found %d songs of %d\n", list.count(), kBurstSongs);
    }
    fs::remove_all(placed);

    std::vector<double> work;
    std::vector<double> wall;
    int batches = 0;
    std::size_t eventCount = 0;
    int missed = 0;
    for (int i = 0; i < o.rounds; ++i) {
        Following f(root);
        tunedeck::Form1& form = *f.loaded.form;
        // The batches are taken here, so that the core's share can be timed apart from the copy's.
        InotifyWatcher* watcher = f.loaded.platform->watcher();
        QObject::disconnect(watcher, nullptr, f.window.get(), nullptr);
        double spent = 0;
        QObject::connect(watcher, &InotifyWatcher::settled, [&] {
            const tunedeck::FolderEvents events = watcher->takeEvents();
            ++batches;
            eventCount += events.size();
            spent += seconds([&] { form.folders_Changed(events); });
        });
        const int before = form.songview.count();
        const auto start = Clock::now();
        QProcess cp;
        cp.start("cp",
                 {"-r", QString::fromStdString(incoming.string()),
                  QString::fromStdString((root / "music" / ("Copied Genre " + std::to_string(i))).string())});
        std::optional<Clock::time_point> copied;
        spinUntil(
            [&] {
                if (cp.state() != QProcess::NotRunning)
                    return false;
                if (!copied)
                    copied = Clock::now();
                // Nothing shown long after the copy ended: nothing will be.
                if (form.songview.count() == before &&
                    Clock::now() - *copied > std::chrono::milliseconds(kGiveUpMs))
                    return true;
                return form.songview.count() == before + kBurstSongs &&
                       f.shownRows() == form.songview.count();
            },
            60000);
        const bool shown = form.songview.count() == before + kBurstSongs;
        spent += seconds([&] { f.window->songview()->viewport()->repaint(); });
        if (!shown) {
            ++missed;
            if (form.songview.count() == before)
                break;
            continue;
        }
        work.push_back(spent);
        wall.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
    std::printf(
        "10,000 songs copied in (cp -r of a new folder tree), until all rows are shown, beside listing\n"
        "them alone in songview2 until drawn:\n");
    if (work.empty()) {
        std::printf("  not shown (%d tries); listing them alone: median %.1f ms\n", missed,
                    median(listing) * 1000);
        return;
    }
    tunedeck::bench::row(34, "  the updates (folders_Changed)", median(work), median(listing), kBurstGoal);
    std::printf(
        "  (%d batches of %.0f events a round; the listing's walk alone, without a window: %.1f ms)\n",
        batches / std::max<int>(1, static_cast<int>(work.size() + static_cast<std::size_t>(missed))),
        static_cast<double>(eventCount) / std::max(1, batches), median(walking) * 1000);
    std::printf("  from the copy's start until shown: median %.0f ms (the copy itself included)\n",
                median(wall) * 1000);
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parse(argc, argv, o)) {
        std::fprintf(stderr, "usage: %s [--songs N] [--rounds N] [FOLDER]\n", argv[0]);
        return 2;
    }
    tunedeck::bench::offscreenUnlessChosen();
    fs::path root;
    const bool removeAtEnd = o.folder.empty();
    if (removeAtEnd) {
        root = tunedeck::bench::uiLibrary("tunedeck-watch", o.songs, false);
    } else {
        root = o.folder;
        if (!fs::exists(root / "music")) {
            std::printf("making %d songs...\n", o.songs);
            if (!tunedeck::bench::makeUiLibrary(root / "music", o.songs, false))
                root.clear();
        }
    }
    if (root.empty()) {
        std::fprintf(stderr, "cannot make the library\n");
        return 1;
    }
    std::error_code ec;
    fs::create_directories(root / "playlists", ec);
    // Copies of earlier runs leave the library as it was made.
    std::vector<fs::path> leftovers;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(root / "music"))
        if (e.path().filename().string().rfind("Copied ", 0) == 0 || e.path().filename() == "Listed Genre")
            leftovers.push_back(e.path());
    for (const fs::path& p : leftovers)
        fs::remove_all(p, ec);

    QApplication app(argc, argv);
    std::printf("library: %s, %d songs, %d rounds\n", root.c_str(), o.songs, o.rounds);
    std::fflush(stdout);
    startCost(root, o);
    std::fflush(stdout);
    oneSongDelay(root, o);
    std::fflush(stdout);
    burst(root, o);

    if (removeAtEnd)
        fs::remove_all(root, ec);
    return 0;
}
