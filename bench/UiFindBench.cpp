// What a keystroke in the find bar costs on a large library: the filter over songview's rows, the list
// view taking the rows shown and the window painted again, for each text as the user types it, then
// deletes it. Prints every keystroke and the slowest against the goal.
// Usage: bench_UiFindBench [songs]   (default 100000, in folders of 100 three levels deep)

#include "BenchSupport.h"
#include "Form1.h"
#include "Mp3Maker.h"
#include "app/MainWindow.h"
#include "app/QtWindowHost.h"
#include "desktop/QtPlatform.h"
#include "views/FindBar.h"

#include <QApplication>
#include <QLineEdit>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr double kGoalMs = 50;

// 10 x 10 x 10 folders, songs spread evenly over the deepest ones; every tenth name has an accent.
bool makeLibrary(const fs::path& root, int songs) {
    const int folders = 1000;
    for (int i = 0; i < songs; ++i) {
        const int f = i % folders;
        const fs::path folder = root / ("Genre" + std::to_string(f / 100)) /
                                ("Artist" + std::to_string(f / 10 % 10)) / ("Album" + std::to_string(f % 10));
        if (i < folders)
            fs::create_directories(folder);
        const std::string name = (i % 10 == 0 ? "Caf\xC3\xA9 Song " : "Song ") + std::to_string(i) + ".mp3";
        if (!tunedeck::sample::writeSilentMp3((folder / name).string(), 417))
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int songs = argc > 1 ? std::atoi(argv[1]) : 100000;

    const fs::path root = tunedeck::bench::freshFolder("tunedeck-findbench");
    if (root.empty())
        return 1;
    std::printf("making %d songs...\n", songs);
    if (!makeLibrary(root / "music", songs))
        return 1;

    QtPlatform platform;
    QtWindowHost host;
    tunedeck::Form1 form(platform, host);
    form.settings.musicFilesDir = (root / "music").string();
    form.settings.playlistDir = (root / "playlists").string();
    form.initGenres();
    MainWindow window(form);
    platform.attach(&window);
    host.attach(&window);
    form.panes.panesVisible = true;
    form.panes.changed();
    window.resize(1000, 700);
    window.show();
    form.buildTree();
    form.updatePanel1();
    form.itemfind_Click();
    QCoreApplication::processEvents();
    std::printf("songview holds %d rows\n", form.songview.count());

    // Typed letter by letter, a second word, a word that narrows to few rows, then deleted again;
    // "song" keeps every row, the worst case for the view.
    std::vector<std::string> texts;
    for (const std::string typed : {"cafe artist3 album7", "song 9"}) {
        for (std::size_t n = 1; n <= typed.size(); ++n)
            texts.push_back(typed.substr(0, n));
        for (std::size_t n = typed.size(); n-- > 0;)
            texts.push_back(typed.substr(0, n));
    }

    QLineEdit* field = window.findBar()->field();
    double slowest = 0;
    std::string slowestText;
    for (const std::string& text : texts) {
        const double t = tunedeck::bench::seconds([&] {
            field->setText(QString::fromStdString(text));
            QCoreApplication::processEvents();
            window.repaint();
        });
        std::printf("  %-22s %7d shown  %6.1f ms\n", ("\"" + text + "\"").c_str(), form.songview.shownCount(),
                    t * 1000);
        if (t > slowest) {
            slowest = t;
            slowestText = text;
        }
    }
    std::printf("slowest keystroke on %d rows: %.1f ms at \"%s\" (goal <= %.0f ms) %s\n",
                form.songview.count(), slowest * 1000, slowestText.c_str(), kGoalMs,
                slowest * 1000 <= kGoalMs ? "ok" : "OVER");

    fs::remove_all(root);
    return 0;
}
