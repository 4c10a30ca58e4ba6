#include "ProgramCopy.h"
#include "UiTest.h"

#include <QDeadlineTimer>
#include <QProcess>

using tunedeck::test::readFile;
using tunedeck::test::writeFile;

namespace {

constexpr int kWaitMs = uitest::kProgramWaitMs;

class SecondInstanceTest : public ::testing::Test, protected uitest::WithApp {
protected:
    void SetUp() override {
        copy.make();
        writeFile(settings(), "[Options]\r\nSetup=Yes\r\nSongs Directory=" + copy.dir.file("none") +
                                  "\r\nPlaylist Directory=" + copy.dir.file("none") + "\r\n");
    }

    void TearDown() override {
        for (QProcess* p : {&first, &second})
            uitest::ProgramCopy::stop(*p);
    }

    std::string settings() const { return copy.settings(); }

    // The copy logs the requests it receives.
    void start(QProcess& p) {
        QProcessEnvironment logging;
        logging.insert("QT_LOGGING_RULES", "tunedeck.instance.info=true");
        copy.start(p, logging);
    }

    uitest::ProgramCopy copy;
    QProcess first;
    QProcess second;
};

} // namespace

// A second start for the same settings file ends at once with exit code 0 and leaves the settings file
// as it was, and the running copy receives the request to come to the front.
TEST_F(SecondInstanceTest, SecondStartHandsOverAndEnds) {
    start(first);
    ASSERT_NO_FATAL_FAILURE(copy.waitUntilListening(first));
    const std::string before = readFile(settings());

    start(second);
    ASSERT_TRUE(second.waitForFinished(kWaitMs));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(readFile(settings()), before);

    QByteArray log;
    QDeadlineTimer deadline(kWaitMs);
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
              InstanceChannel::serverName(copy.dir.str() + "/./tunedeck.ini"));
    EXPECT_TRUE(InstanceChannel::serverName(settings()).contains(QString::number(getuid())));
}
