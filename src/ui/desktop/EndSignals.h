#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM, SIGINT and SIGHUP, which ask the program to end, as a Qt signal: the handler only writes the
// signal's number into a pipe, and the event loop reads it, where the window can close the normal way.
// One object at a time; its destruction gives the signals their default action back.
class EndSignals : public QObject {
    Q_OBJECT
public:
    explicit EndSignals(QObject* parent = nullptr);
    ~EndSignals() override;
    EndSignals(const EndSignals&) = delete;
    EndSignals& operator=(const EndSignals&) = delete;

signals:
    void received(int signal);

private:
    void read();

    int readFd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
};
