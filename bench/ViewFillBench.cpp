// What filling the Qt views adds to the library scan: buildTree on a main window model without views, then
// the same with the real main window shown, until the view has laid out and painted the rows.
//
// Usage: bench_ViewFillBench [--songs N] [--rounds N] [--tags] [FOLDER]
//        bench_ViewFillBench --make FOLDER [--songs N]
// FOLDER holds Music/ and Playlists/; a Music/ already there is used as it stands, else the library is made
// there and kept. Without FOLDER the library goes to a temporary folder that is removed at the end.
// --make only makes the library. Run it with QT_QPA_PLATFORM=offscreen where there is no display.

#include "BenchSupport.h"
#include "Form1.h"
#include "Mp3Maker.h"
#include "app/MainWindow.h"
#include "app/QtWindowHost.h"
#include "desktop/QtPlatform.h"
#include "views/SongListView.h"

#include <QAbstractItemModel>
#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

struct Options {
    int songs = 100000;
    int rounds = 5;
    bool tags = false;
    bool makeOnly = false;
    std::string folder;
};

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--songs" && i + 1 < argc)
            o.songs = std::atoi(argv[++i]);
        else if (arg == "--rounds" && i + 1 < argc)
            o.rounds = std::atoi(argv[++i]);
        else if (arg == "--tags")
            o.tags = true;
        else if (arg == "--make")
            o.makeOnly = true;
        else if (!arg.empty() && arg[0] != '-' && o.folder.empty())
            o.folder = arg;
        else
            return false;
    }
    return o.songs > 0 && o.rounds > 0 && (!o.makeOnly || !o.folder.empty());
}

// 10 categories x 10 artists x 10 albums: 1,000 album folders three levels deep, the songs spread evenly
// over them. Each file is about 1 KB of silent frames and a tag.
bool makeLibrary(const fs::path& music, int songs) {
    constexpr int kAlbums = 1000;
    int made = 0;
    for (int a = 0; a < kAlbums; ++a) {
        const int c = a / 100;
        const int r = a / 10 % 10;
        const std::string category = "Category " + std::to_string(c);
        const std::string artist = "Artist " + std::to_string(c) + "-" + std::to_string(r);
        const std::string album = "Album " + std::to_string(a);
        const fs::path folder = music / category / artist / album;
        std::error_code ec;
        fs::create_directories(folder, ec);
        if (ec)
            return false;
        const int here = songs / kAlbums + (a < songs % kAlbums ? 1 : 0);
        for (int s = 0; s < here; ++s, ++made) {
            const std::string title = "Song " + std::to_string(made);
            const tunedeck::sample::Mp3Tag tag{title, artist, album, "1999", "", s + 1, made % 44};
            if (!tunedeck::sample::writeSilentMp3((folder / (title + ".mp3")).string(), 1044, &tag))
                return false;
        }
    }
    return made == songs;
}

void settle() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

struct Round {
    double load = 0;    // start-up's scan
    double refresh = 0; // View > Refresh over the loaded library
    double after = 0;   // of the load, what the window spent after the scan returned until drawn
    int rows = 0;
};

double since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// What Form_Load does from the scan on: the tree and the songs, the panes shown, the song count. Returns
// when the scan itself ended.
Clock::time_point loadSteps(tunedeck::Form1& form) {
    form.StatusBar1.setPanelText(1, "Loading...");
    form.buildTree();
    const auto scanned = Clock::now();
    form.platform.doEvents();
    form.platform.doEvents();
    form.panes.panesVisible = true;
    form.panes.changed();
    form.updatePanel1();
    return scanned;
}

void prepare(tunedeck::Form1& form, const Options& o, const fs::path& root) {
    form.settings.musicFilesDir = (root / "Music").string();
    form.settings.playlistDir = (root / "Playlists").string();
    form.settings.useTag = o.tags;
    form.initGenres();
}

Round withoutViews(const Options& o, const fs::path& root) {
    QtPlatform platform;
    QtWindowHost host;
    tunedeck::Form1 form(platform, host);
    prepare(form, o, root);
    Round r;
    auto start = Clock::now();
    loadSteps(form);
    settle();
    r.load = since(start);
    start = Clock::now();
    form.itemrefresh_Click();
    settle();
    r.refresh = since(start);
    r.rows = form.songview.count();
    return r;
}

Round withWindow(const Options& o, const fs::path& root) {
    QtPlatform platform;
    QtWindowHost host;
    tunedeck::Form1 form(platform, host);
    prepare(form, o, root);
    auto window = std::make_unique<MainWindow>(form);
    platform.attach(window.get());
    host.attach(window.get());
    host.showMainWindow();
    for (int i = 0; i < 3; ++i)
        settle();

    SongListView* view = window->songview();
    // The view lays its rows out on a posted timer; a synchronous paint then shows they are drawn.
    auto drawn = [&] {
        settle();
        view->viewport()->repaint();
        window->repaint();
        settle();
        const int shown = view->model()->rowCount();
        if (shown != form.songview.count())
            std::fprintf(stderr, "the view shows %d rows of %d\n", shown, form.songview.count());
    };
    Round r;
    auto start = Clock::now();
    const auto scanned = loadSteps(form);
    drawn();
    r.after = since(scanned);
    r.load = since(start);
    start = Clock::now();
    form.itemrefresh_Click();
    drawn();
    r.refresh = since(start);
    r.rows = form.songview.count();
    window.reset();
    return r;
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parse(argc, argv, o)) {
        std::fprintf(stderr,
                     "usage: %s [--songs N] [--rounds N] [--tags] [FOLDER]\n"
                     "       %s --make FOLDER [--songs N]\n",
                     argv[0], argv[0]);
        return 2;
    }

    fs::path root;
    bool removeAtEnd = false;
    if (o.folder.empty()) {
        root = tunedeck::bench::freshFolder("tunedeck-viewfill");
        if (root.empty())
            return 1;
        removeAtEnd = true;
    } else {
        root = o.folder;
    }
    std::error_code ec;
    if (!fs::exists(root / "Music", ec)) {
        std::printf("making %d songs under %s\n", o.songs, (root / "Music").c_str());
        std::fflush(stdout);
        const auto start = Clock::now();
        if (!makeLibrary(root / "Music", o.songs)) {
            std::fprintf(stderr, "cannot make the library under %s\n", root.c_str());
            return 1;
        }
        const std::chrono::duration<double> took = Clock::now() - start;
        std::printf("made in %.1f s\n", took.count());
    }
    fs::create_directories(root / "Playlists", ec);
    if (o.makeOnly)
        return 0;

    QApplication app(argc, argv);
    // Warm the cache and both code paths once before measuring.
    const Round warmA = withoutViews(o, root);
    withWindow(o, root);
    std::printf("library: %s, %d songs, %s preferred, %d rounds\n", root.c_str(), warmA.rows,
                o.tags ? "tags" : "folder names", o.rounds);

    std::vector<Round> a;
    std::vector<Round> b;
    for (int i = 0; i < o.rounds; ++i) {
        a.push_back(withoutViews(o, root));
        b.push_back(withWindow(o, root));
    }
    bool met = true;
    auto report = [&](const char* what, double Round::*field) {
        std::vector<double> ta;
        std::vector<double> tb;
        for (const Round& r : a)
            ta.push_back(r.*field);
        for (const Round& r : b)
            tb.push_back(r.*field);
        const double ma = tunedeck::bench::median(ta);
        const double mb = tunedeck::bench::median(tb);
        const double ratio = (mb - ma) / ma;
        met = met && ratio <= 0.5;
        std::printf("%s\n", what);
        std::printf("  (a) without views:         median %.3f s, best %.3f s\n", ma,
                    *std::min_element(ta.begin(), ta.end()));
        std::printf("  (b) into the shown window: median %.3f s, best %.3f s\n", mb,
                    *std::min_element(tb.begin(), tb.end()));
        std::printf("  the views add (b-a)/a = %.2f of the scan time (goal: at most 0.50): %s\n", ratio,
                    ratio <= 0.5 ? "ok" : "MISSED");
    };
    report("start-up scan (buildTree, panes shown, panel 1):", &Round::load);
    std::vector<double> after;
    for (const Round& r : b)
        after.push_back(r.after);
    std::printf("  of (b), showing the panes and drawing the rows after the scan: median %.4f s\n",
                tunedeck::bench::median(after));
    report("Refresh over the loaded library (itemrefresh_Click):", &Round::refresh);

    if (removeAtEnd)
        fs::remove_all(root, ec);
    return met ? 0 : 1;
}
