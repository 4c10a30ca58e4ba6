#pragma once

#include <QObject>

#include <chrono>
#include <memory>
#include <string>

class MainWindow;
namespace tunedeck {
class Form1;
}

// A hook for benchmarks: with TUNEDECK_REPORT_LOADED set to a file descriptor number or a path, one line
// goes there once loading is done and the filled list has been painted, giving the moments of the start
// (steady-clock nanoseconds) and the walk's shares; with TUNEDECK_REPORT_REFRESHES=N, View > Refresh then
// runs N times, each reported alike. Without the variable nothing of this runs.
class LoadReport : public QObject {
    Q_OBJECT
public:
    // Null unless the environment asks for a report.
    // `started` is when main began.
    static std::unique_ptr<LoadReport> fromEnvironment(tunedeck::Form1& form, MainWindow& window,
                                                       std::chrono::steady_clock::time_point started);
    ~LoadReport() override;

    // Form_Load has returned: the line follows the next paint of the list.
    void loaded();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    LoadReport(tunedeck::Form1& form, MainWindow& window, int fd, int refreshes,
               std::chrono::steady_clock::time_point started);
    void awaitPaint();
    void write();
    void refresh();

    tunedeck::Form1& form_;
    MainWindow& window_;
    int fd_;
    int refreshesLeft_;
    bool awaiting_ = false;
    bool first_ = true;
    std::chrono::steady_clock::time_point main_;
    std::chrono::steady_clock::time_point done_;
};
