#pragma once

#include "TempDir.h"
#include "desktop/InstanceChannel.h"

#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace uitest {

constexpr int kProgramWaitMs = 20000;

// A copy of the program in its own folder, so that its settings file is the folder's. A copy started from
// here runs without a display and keeps its configuration folder inside this folder.
class ProgramCopy {
public:
    // Copies the program in; a fixture calls it from SetUp.
    void make() const {
        std::filesystem::copy_file(TUNEDECK_PROGRAM, program());
        std::filesystem::permissions(program(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add);
    }

    std::string program() const { return dir.file("tunedeck"); }
    std::string settings() const { return dir.file("tunedeck.ini"); }

    // Starts the copy in `p`, with `env` added to this process's environment.
    void start(QProcess& p, const QProcessEnvironment& more = {}) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(more);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_CONFIG_HOME", QString::fromStdString(dir.file("config")));
        p.setProcessEnvironment(env);
        p.start(QString::fromStdString(program()), {});
        ASSERT_TRUE(p.waitForStarted(kProgramWaitMs));
    }

    // True once a copy listens for the settings file of this folder: by then it handles the signals and
    // the second starts.
    bool listening() const {
        QLocalSocket probe;
        probe.connectToServer(InstanceChannel::serverName(settings()));
        return probe.waitForConnected(200);
    }

    // Waits while `p` runs until a copy listens.
    void waitUntilListening(QProcess& p) const {
        QDeadlineTimer deadline(kProgramWaitMs);
        while (!listening() && !deadline.hasExpired() && p.state() == QProcess::Running)
            QThread::msleep(50);
        ASSERT_TRUE(listening()) << p.readAllStandardError().toStdString();
    }

    // Ends a copy the test left running.
    static void stop(QProcess& p) {
        if (p.state() == QProcess::NotRunning)
            return;
        p.kill();
        p.waitForFinished(kProgramWaitMs);
    }

    tunedeck::test::TempDir dir;
};

} // namespace uitest
