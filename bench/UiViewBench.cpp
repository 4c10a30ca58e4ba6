// What the Qt views add to the work of the core: the library scan into songview with the main window
// shown against the same scan with no window, and the selection and arrangement of a 100,000-row list
// with its view against the core alone. Prints the figures and the ratios.
// Usage: bench_UiViewBench [songs]   (default 100000, in folders of 100 three levels deep)

#include "BenchSupport.h"
#include "UiBenchSupport.h"
#include "views/SongListView.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QMouseEvent>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

using tunedeck::bench::prepare;
using tunedeck::bench::residentKb;
using tunedeck::bench::seconds;

void refill(tunedeck::Form1& form) {
    form.songview.clear();
    form.playlistview.clear();
    form.buildTree();
}

} // namespace

int main(int argc, char** argv) {
    tunedeck::bench::offscreenUnlessChosen();
    QApplication app(argc, argv);
    const int songs = argc > 1 ? std::atoi(argv[1]) : 100000;

    const fs::path root = tunedeck::bench::uiLibrary("tunedeck-uibench", songs, false);
    if (root.empty())
        return 1;

    QtPlatform platform;
    QtWindowHost host;
    const long rssBefore = residentKb();

    // The core alone, warm cache: the second of two runs.
    tunedeck::Form1 bare(platform, host);
    prepare(bare, root);
    refill(bare);
    const double scanBare = seconds([&] { refill(bare); });

    tunedeck::Form1 form(platform, host);
    prepare(form, root);
    MainWindow window(form);
    tunedeck::bench::showWindow(window, form, platform, host);
    QCoreApplication::processEvents();
    refill(form);
    const double scanShown = seconds([&] {
        refill(form);
        QCoreApplication::processEvents();
        window.repaint();
    });
    const long rssShown = residentKb();

    std::printf("scan into songview, core alone:        %.3f s\n", scanBare);
    std::printf("scan into songview, window shown:      %.3f s\n", scanShown);
    std::printf("  the view adds %.3f s, %.2f of the scan (goal: at most 0.5)\n", scanShown - scanBare,
                (scanShown - scanBare) / scanBare);

    SongListView* view = window.songview();
    const double selectAllBare = seconds([&] { bare.songview.selectAll(); });
    const double selectAllShown = seconds([&] {
        form.songview.selectAll();
        view->flushSelection();
    });
    const double everyOtherShown = seconds([&] {
        form.songview.clearSelection();
        for (int i = 0; i < form.songview.count(); i += 2)
            form.songview.setSelected(form.songview.at(i), true);
        view->flushSelection();
    });
    // A plain click on a row of a scattered selection: Qt alone compares the old and new selections range
    // by range, which is quadratic; the view empties the selection first.
    const double clickScattered = seconds([&] {
        const QPoint at = view->visualRect(view->model()->index(1, 0)).center();
        QMouseEvent press(QEvent::MouseButtonPress, at, view->viewport()->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, view->viewport()->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view->viewport(), &press);
        QCoreApplication::sendEvent(view->viewport(), &release);
    });
    const int afterClick = form.songview.selectedCount();
    const double userClear = seconds([&] { view->selectionModel()->clearSelection(); });
    const double userSelectAll = seconds([&] {
        const QModelIndex first = view->model()->index(0, 0);
        const QModelIndex last =
            view->model()->index(view->model()->rowCount() - 1, view->model()->columnCount() - 1);
        view->selectionModel()->select(QItemSelection(first, last), QItemSelectionModel::ClearAndSelect);
    });
    std::printf("select all, core alone:                %.4f s\n", selectAllBare);
    std::printf("select all, shown in the view:         %.4f s\n", selectAllShown);
    std::printf("every other row, one by one, shown:    %.4f s\n", everyOtherShown);
    std::printf("click after every other row, shown:    %.4f s (core then holds %d selected)\n",
                clickScattered, afterClick);
    std::printf("clear the view's selection, into core: %.4f s\n", userClear);
    std::printf("select all in the view, into the core: %.4f s (core holds %d selected)\n", userSelectAll,
                form.songview.selectedCount());

    const double sortBare = seconds([&] { bare.sortColumns(bare.songview, 0); });
    const double sortShown = seconds([&] {
        form.sortColumns(form.songview, 0);
        QCoreApplication::processEvents();
        window.repaint();
    });
    std::printf("sort by Name, core alone:              %.3f s\n", sortBare);
    std::printf("sort by Name, window shown:            %.3f s (ratio %.2f)\n", sortShown,
                sortShown / sortBare);
    std::printf("resident memory: %ld MB before, %ld MB with two 100,000-song cores and the window\n",
                rssBefore / 1024, rssShown / 1024);

    fs::remove_all(root);
    return 0;
}
