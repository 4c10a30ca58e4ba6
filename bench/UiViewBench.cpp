// What the Qt views add to the work of the core: the library scan into songview with the main window
// shown against the same scan with no window, and the selection and arrangement of a 100,000-row list
// with its view against the core alone. Prints the figures and the ratios.
// Usage: bench_UiViewBench [songs]   (default 100000, in folders of 100 three levels deep)

#include "Form1.h"
#include "Mp3Maker.h"
#include "app/MainWindow.h"
#include "app/QtWindowHost.h"
#include "desktop/QtPlatform.h"
#include "views/SongListView.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QMouseEvent>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace fs = std::filesystem;

namespace {

double seconds(const std::function<void()>& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

long residentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

// 10 x 10 x 10 folders, songs spread evenly over the deepest ones.
bool makeLibrary(const fs::path& root, int songs) {
    const int folders = 1000;
    for (int i = 0; i < songs; ++i) {
        const int f = i % folders;
        const fs::path folder = root / ("Genre" + std::to_string(f / 100)) /
                                ("Artist" + std::to_string(f / 10 % 10)) / ("Album" + std::to_string(f % 10));
        if (i < folders)
            fs::create_directories(folder);
        if (!tunedeck::sample::writeSilentMp3((folder / ("Song " + std::to_string(i) + ".mp3")).string(),
                                              417))
            return false;
    }
    return true;
}

void prepare(tunedeck::Form1& form, const fs::path& root) {
    form.settings.musicFilesDir = (root / "music").string();
    form.settings.playlistDir = (root / "playlists").string();
    form.initGenres();
}

void refill(tunedeck::Form1& form) {
    form.songview.clear();
    form.playlistview.clear();
    form.buildTree();
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int songs = argc > 1 ? std::atoi(argv[1]) : 100000;

    std::string pattern = (fs::temp_directory_path() / "tunedeck-uibench-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        return 1;
    const fs::path root = pattern;
    std::printf("making %d songs...\n", songs);
    if (!makeLibrary(root / "music", songs))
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
    platform.attach(&window);
    host.attach(&window);
    form.panes.panesVisible = true;
    form.panes.changed();
    window.resize(1000, 700);
    window.show();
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
