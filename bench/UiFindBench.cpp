// What a keystroke in the find bar costs on a large library: the filter over songview's rows, the list
// view taking the rows shown and the window painted again, for each text as the user types it, then
// deletes it. Prints every keystroke and the slowest against the goal.
// Usage: bench_UiFindBench [songs]   (default 100000, in folders of 100 three levels deep)

#include "BenchSupport.h"
#include "UiBenchSupport.h"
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

} // namespace

int main(int argc, char** argv) {
    tunedeck::bench::offscreenUnlessChosen();
    QApplication app(argc, argv);
    const int songs = argc > 1 ? std::atoi(argv[1]) : 100000;

    // Every tenth name has an accent, for the find's folding.
    const fs::path root = tunedeck::bench::uiLibrary("tunedeck-findbench", songs, true);
    if (root.empty())
        return 1;

    QtPlatform platform;
    QtWindowHost host;
    tunedeck::Form1 form(platform, host);
    tunedeck::bench::prepare(form, root);
    MainWindow window(form);
    tunedeck::bench::showWindow(window, form, platform, host);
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
