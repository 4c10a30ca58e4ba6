#pragma once

#include <QObject>
#include <QString>

#include <string>

class QLocalServer;
class QLocalSocket;

// Tells whether another copy runs for the same settings file, over a local socket named for the user and
// the file. The first copy listens; a later one connects and asks it to come to the front.
class InstanceChannel : public QObject {
    Q_OBJECT
public:
    explicit InstanceChannel(QObject* parent = nullptr);

    static QString serverName(const std::string& settingsPath);

    // True when another copy answers; otherwise this copy starts listening and returns false.
    bool claim(const std::string& settingsPath);
    // Asks the copy found by claim() to restore and raise its window.
    void activateOther();

signals:
    void activationRequested();

private:
    void accept();

    QLocalServer* server_ = nullptr;
    QLocalSocket* other_ = nullptr;
};
