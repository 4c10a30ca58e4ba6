#include "Form1.h"
#include "app/CommandLine.h"
#include "app/LoadReport.h"
#include "app/MainWindow.h"
#include "app/QtWindowHost.h"
#include "desktop/EndSignals.h"
#include "desktop/QtPlatform.h"
#include "views/Icons.h"

#include <QApplication>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <exception>
#include <optional>

int main(int argc, char** argv) {
    const auto started = std::chrono::steady_clock::now();
    // A write past a file-size limit must fail with an error the command reports, not end the program.
    std::signal(SIGXFSZ, SIG_IGN);
    // Asking for help or the version needs no display and must not reach a running copy.
    if (const std::optional<int> ended = CommandLine::answer(argc, argv))
        return *ended;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tunedeck"));
    // The desktop entry's id: Wayland's app id, which ties the window to the entry and its icon.
    QApplication::setDesktopFileName(QStringLiteral(TUNEDECK_APP_ID));
    QApplication::setWindowIcon(Icons::program());

    QtPlatform platform;
    QtWindowHost host;
    tunedeck::Form1 form(platform, host);
    MainWindow window(form);
    platform.attach(&window);
    host.attach(&window);
    // Test hooks of the benchmarks: the threads a walk lists folders on (1: one walk on this thread), and
    // the report of when loading was done.
    if (const char* threads = std::getenv("TUNEDECK_WALK_THREADS"))
        form.catalogue.walkThreads = std::atoi(threads);
    const std::unique_ptr<LoadReport> report = LoadReport::fromEnvironment(form, window, started);

    // Logging out, a SIGTERM, Ctrl+C in a terminal or its closing: the settings are saved as at Exit.
    EndSignals endSignals;
    QObject::connect(&endSignals, &EndSignals::received, &window, &MainWindow::requestEnd);
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &window, &MainWindow::commitSettings,
                     Qt::DirectConnection);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &window, &MainWindow::unload);

    try {
        // A second copy hands over to the first and ends here, having shown and written nothing.
        if (!form.Form_Load())
            return 0;
    } catch (const std::exception& e) {
        // Start-up reports its own failures; one that escapes still gets a box rather than a crash.
        form.message(e.what(), tunedeck::MsgButtons::Ok, tunedeck::MsgIcon::Critical);
        return 1;
    }
    if (report)
        report->loaded();
    // Outside changes are taken from here on; those seen while starting wait for the first turn.
    window.followFolders(platform.watcher());
    // Asked to end while starting: the window has closed, and no event loop would notice.
    if (!window.startRunning())
        return 0;
    return QApplication::exec();
}
