#include "TempDir.h"
#include "UiTest.h"
#include "WindowPlatform.h"
#include "app/MainWindow.h"
#include "app/MenuBinder.h"
#include "desktop/InstanceChannel.h"

#include <QAction>
#include <QDeadlineTimer>
#include <QDialog>
#include <QLocalSocket>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <csignal>
#include <filesystem>
#include <sys/stat.h>

using tunedeck::Form1;
using tunedeck::test::readFile;
using tunedeck::test::TempDir;
using tunedeck::test::writeFile;

namespace {

namespace fs = std::filesystem;

constexpr int kWaitMs = 20000;

ino_t fileId(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

class EndingTest : public ::testing::Test, protected uitest::WithApp {
protected:
    EndingTest() { platform.window = &window; }

    void load() {
        ASSERT_TRUE(form.Form_Load());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        ASSERT_TRUE(window.startRunning());
    }

    std::string settings() const { return readFile(form.settingsPath); }

    TempDir dir;
    uitest::WindowPlatform platform;
    Form1 form{uitest::inFolder(platform, dir)};
    MainWindow window{form};
};

} // namespace

// Asked to end with no command running, the window closes the normal way: the settings are written, and
// the application quitting afterwards writes nothing more.
TEST_F(EndingTest, AnEndWhileIdleClosesTheWindow) {
    load();
    form.window.caption = "Before the end";
    window.requestEnd();
    EXPECT_FALSE(window.isVisible());
    EXPECT_NE(settings().find("Caption=Before the end\r\n"), std::string::npos);
    EXPECT_NE(settings().find("[Window]"), std::string::npos);
    const ino_t written = fileId(form.settingsPath);
    window.unload();
    EXPECT_EQ(fileId(form.settingsPath), written);
}

// Asked to end during a command, the open dialog is cancelled, so is one the command opens next, and the
// window closes only when the command is done.
TEST_F(EndingTest, AnEndDuringACommandCancelsItsDialogsThenCloses) {
    load();
    int first = -1;
    int second = -1;
    bool openAfterDialogs = false;
    platform.onOptions = [&](tunedeck::frmOptions&) {
        QDialog dialog(&window);
        QTimer::singleShot(0, &window, &MainWindow::requestEnd);
        first = dialog.exec();
        QDialog next(&window);
        // Should the dialog not be cancelled, the test fails here instead of waiting for a user.
        QTimer::singleShot(kWaitMs, &next, &QDialog::accept);
        second = next.exec();
        openAfterDialogs = window.isVisible();
    };
    window.menus()->action("menuoptions")->trigger();
    EXPECT_EQ(first, QDialog::Rejected);
    EXPECT_EQ(second, QDialog::Rejected);
    EXPECT_TRUE(openAfterDialogs);
    EXPECT_FALSE(window.isVisible());
    EXPECT_NE(settings().find("Setup=Yes"), std::string::npos);
}

// The session's end writes the settings and leaves the window open; a shutdown that follows with nothing
// new leaves the file alone, one after a change writes it.
TEST_F(EndingTest, SessionEndWritesTheSettingsAndKeepsTheWindow) {
    load();
    form.window.caption = "Session";
    window.commitSettings();
    EXPECT_TRUE(window.isVisible());
    EXPECT_NE(settings().find("Caption=Session\r\n"), std::string::npos);
    const ino_t written = fileId(form.settingsPath);
    window.commitSettings();
    window.close();
    EXPECT_EQ(fileId(form.settingsPath), written);
}

namespace {

struct SignalCase {
    const char* name;
    int signal;
    bool firstStart; // the options dialog of the first start is open, or opening
};

// A copy of the program in its own folder, so that its settings file is the folder's.
class EndingSignal : public ::testing::TestWithParam<SignalCase>, protected uitest::WithApp {
protected:
    void SetUp() override {
        fs::copy_file(TUNEDECK_PROGRAM, program());
        fs::permissions(program(), fs::perms::owner_all, fs::perm_options::add);
    }

    void TearDown() override {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(kWaitMs);
        }
    }

    std::string program() const { return dir.file("tunedeck"); }
    std::string settings() const { return dir.file("tunedeck.ini"); }

    // True once the copy listens for its settings file: by then it handles the signals.
    bool listening() const {
        QLocalSocket probe;
        probe.connectToServer(InstanceChannel::serverName(settings()));
        return probe.waitForConnected(200);
    }

    TempDir dir;
    QProcess process;
};

} // namespace

// A signal that asks the program to end closes it the normal way, with exit code 0 and the settings
// written as at Exit, also while the options dialog of the first start is up.
TEST_P(EndingSignal, WritesTheSettingsAndEnds) {
    const SignalCase& c = GetParam();
    writeFile(settings(), std::string("[Options]\r\n") + (c.firstStart ? "" : "Setup=Yes\r\n") +
                              "Songs Directory=" + dir.file("none") +
                              "\r\nPlaylist Directory=" + dir.file("none") + "\r\n");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(dir.file("config")));
    process.setProcessEnvironment(env);
    process.start(QString::fromStdString(program()), {});
    ASSERT_TRUE(process.waitForStarted(kWaitMs));
    QDeadlineTimer deadline(kWaitMs);
    while (!listening() && !deadline.hasExpired() && process.state() == QProcess::Running)
        QThread::msleep(50);
    ASSERT_TRUE(listening()) << process.readAllStandardError().toStdString();

    ASSERT_EQ(::kill(static_cast<pid_t>(process.processId()), c.signal), 0);
    ASSERT_TRUE(process.waitForFinished(kWaitMs));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    const std::string text = readFile(settings());
    EXPECT_NE(text.find("Setup=Yes\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\r\nMiddleX="), std::string::npos) << text;
    EXPECT_NE(text.find("\r\nWindowState=0\r\n"), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingSignal,
                         ::testing::Values(SignalCase{"Term", SIGTERM, false},
                                           SignalCase{"Int", SIGINT, false}, SignalCase{"Hup", SIGHUP, false},
                                           SignalCase{"TermAtFirstStart", SIGTERM, true}),
                         [](const auto& p) { return std::string(p.param.name); });
