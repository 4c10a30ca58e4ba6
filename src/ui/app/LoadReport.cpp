/*
 * Measures start-up and refreshes by writing one line of timings for each. The object filters the
 * events of the song list's viewport: a finished load or refresh stamps its end and asks for a
 * repaint, the paint event queues the write, and the write queues the next refresh while some are
 * left. The steps are chained through the event loop, so it must be running for a line to appear.
 */
#include "app/LoadReport.h"

#include "Form1.h"
#include "app/MainWindow.h"
#include "views/SongListView.h"

#include <QEvent>
#include <QTimer>

#include <algorithm>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>

namespace {

// The steady clock counts from an arbitrary point, so these numbers mean something only as
// differences from one another.
long long nanos(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

long long nanos(std::chrono::steady_clock::duration d) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(d).count();
}

} // namespace

std::unique_ptr<LoadReport> LoadReport::fromEnvironment(tunedeck::Form1& form, MainWindow& window,
                                                        std::chrono::steady_clock::time_point started) {
    const char* target = std::getenv("TUNEDECK_REPORT_LOADED");
    if (!target || !*target)
        return nullptr;
    const std::string_view text(target);
    int fd = -1;
    // Digits alone name an open descriptor: "3" writes to descriptor 3, while "run3" is a path,
    // created if needed and appended to.
    if (text.find_first_not_of("0123456789") == std::string_view::npos)
        fd = std::atoi(target);
    else
        fd = ::open(target, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return nullptr;
    // An unset variable, a negative number or text that is no number gives 0 refreshes, so just
    // the first line is written.
    const char* refreshes = std::getenv("TUNEDECK_REPORT_REFRESHES");
    return std::unique_ptr<LoadReport>(
        new LoadReport(form, window, fd, refreshes ? std::max(0, std::atoi(refreshes)) : 0, started));
}

LoadReport::LoadReport(tunedeck::Form1& form, MainWindow& window, int fd, int refreshes,
                       std::chrono::steady_clock::time_point started)
    : form_(form), window_(window), fd_(fd), refreshesLeft_(refreshes), main_(started) {
    window_.songview()->viewport()->installEventFilter(this);
}

LoadReport::~LoadReport() {
    // Uses the window's list, so the window must still exist when the report is destroyed.
    window_.songview()->viewport()->removeEventFilter(this);
}

void LoadReport::loaded() {
    done_ = std::chrono::steady_clock::now();
    awaitPaint();
}

void LoadReport::awaitPaint() {
    awaiting_ = true;
    // A paint may already have run before the last rows came; one more is asked for in any case.
    window_.songview()->viewport()->update();
}

bool LoadReport::eventFilter(QObject* watched, QEvent* event) {
    // The flag is cleared at the first paint, so later paints of the same list write nothing. The
    // event itself goes on to the viewport as usual.
    if (awaiting_ && event->type() == QEvent::Paint) {
        awaiting_ = false;
        // Runs once this paint is over.
        QTimer::singleShot(0, this, [this] { write(); });
    }
    return QObject::eventFilter(watched, event);
}

void LoadReport::write() {
    const auto painted = std::chrono::steady_clock::now();
    const tunedeck::WalkTimes& w = form_.lastWalk;
    char line[512];
    const int n =
        std::snprintf(line, sizeof line,
                      "%s pid=%d songs=%d threads=%d main=%lld scan=%lld walked=%lld scanned=%lld "
                      "done=%lld painted=%lld rows=%lld waited=%lld\n",
                      first_ ? "loaded" : "refreshed", static_cast<int>(::getpid()), form_.songview.count(),
                      w.threads, nanos(main_), nanos(w.begun), nanos(w.walked), nanos(w.ended), nanos(done_),
                      nanos(painted), nanos(w.rows), nanos(w.waited));
    // snprintf returns the length the text needed, which can exceed the buffer; the cap of 511
    // keeps the write inside what was stored, without the closing null.
    if (n > 0 && ::write(fd_, line, static_cast<std::size_t>(std::min<int>(n, sizeof line - 1))) < 0)
        std::perror("TUNEDECK_REPORT_LOADED");
    first_ = false;
    // With 2 asked for, the test sees 2, 1 and then 0: one "loaded" line and two "refreshed"
    // lines. The timer lets this call return before the next refresh starts.
    if (refreshesLeft_-- > 0)
        QTimer::singleShot(0, this, [this] { refresh(); });
}

void LoadReport::refresh() {
    // Taken when the menu command returns, the new end time replaces the last one; main_ keeps the
    // program's start in every line.
    form_.menu_Click("itemrefresh");
    done_ = std::chrono::steady_clock::now();
    awaitPaint();
}
