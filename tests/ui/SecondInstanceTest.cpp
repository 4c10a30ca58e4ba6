#include "TempDir.h"
#include "UiTest.h"
#include "desktop/InstanceChannel.h"

#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QProcess>
#include <QThread>

#include <filesystem>

using tunedeck::test::readFile;
using tunedeck::test::TempDir;
using tunedeck::test::writeFile;

namespace {

namespace fs = std::filesystem;

constexpr int kWaitMs = 20000;

// A copy of the program in its own folder, so that its settings file is the folder's.
class SecondInstanceTest : public ::testing::Test, protected uitest::WithApp {
protected:
    void SetUp() override {
        fs::copy_file(TUNEDECK_PROGRAM, program());
        fs::permissions(program(), fs::perms::owner_all, fs::perm_options::add);
        writeFile(settings(), "[Options]\r\nSetup=Yes\r\nSongs Directory=" + dir.file("none") +
                                  "\r\nPlaylist Directory=" + dir.file("none") + "\r\n");
    }

    void TearDown() override {
        for (QProcess* p : {&first, &second}) {
            if (p->state() == QProcess::NotRunning)
                continue;
            p->kill();
            p->waitForFinished(kWaitMs);
        }
    }

    std::string program() const { return dir.file("tunedeck"); }
    std::string settings() const { return dir.file("tunedeck.ini"); }

    void start(QProcess& p) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("QT_LOGGING_RULES", "tunedeck.instance.info=true");
        env.insert("XDG_CONFIG_HOME", QString::fromStdString(dir.file("config")));
        p.setProcessEnvironment(env);
        p.start(QString::fromStdString(program()), {});
        ASSERT_TRUE(p.waitForStarted(kWaitMs));
    }

    // True once a copy listens for the settings file of this folder.
    bool listening() const {
        QLocalSocket probe;
        probe.connectToServer(InstanceChannel::serverName(settings()));
        return probe.waitForConnected(200);
    }

    TempDir dir;
    QProcess first;
    QProcess second;
};

} // namespace

// A second start for the same settings file ends at once with exit code 0 and leaves the settings file
// as it was, and the running copy receives the request to come to the front.
TEST_F(SecondInstanceTest, SecondStartHandsOverAndEnds) {
    start(first);
    QDeadlineTimer deadline(kWaitMs);
    while (!listening() && !deadline.hasExpired() && first.state() == QProcess::Running)
        QThread::msleep(50);
    ASSERT_TRUE(listening()) << first.readAllStandardError().toStdString();
    const std::string before = readFile(settings());

    start(second);
    ASSERT_TRUE(second.waitForFinished(kWaitMs));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(readFile(settings()), before);

    QByteArray log;
    deadline = QDeadlineTimer(kWaitMs);
    while (!log.contains("activation requested") && !deadline.hasExpired()) {
        first.waitForReadyRead(100);
        log += first.readAllStandardError();
    }
    EXPECT_TRUE(log.contains("activation requested")) << log.toStdString();
    EXPECT_EQ(first.state(), QProcess::Running);
}

// Copies in different folders have different settings files and do not see each other.
TEST_F(SecondInstanceTest, ChannelIsNamedForTheSettingsFile) {
    EXPECT_NE(InstanceChannel::serverName("/a/tunedeck.ini"), InstanceChannel::serverName("/b/tunedeck.ini"));
    EXPECT_EQ(InstanceChannel::serverName(settings()),
              InstanceChannel::serverName(dir.str() + "/./tunedeck.ini"));
    EXPECT_TRUE(InstanceChannel::serverName(settings()).contains(QString::number(getuid())));
}
