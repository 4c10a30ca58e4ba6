#include "ProgramCopy.h"
#include "UiTest.h"
#include "WindowPlatform.h"
#include "app/MainWindow.h"
#include "app/MenuBinder.h"

#include <QAction>
#include <QDialog>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <sys/stat.h>

using tunedeck::Form1;
using tunedeck::test::readFile;
using tunedeck::test::TempDir;
using tunedeck::test::writeFile;

namespace {

constexpr int kWaitMs = uitest::kProgramWaitMs;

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

class EndingSignal : public ::testing::TestWithParam<SignalCase>, protected uitest::WithApp {
protected:
    void SetUp() override { copy.make(); }
    void TearDown() override { uitest::ProgramCopy::stop(process); }

    std::string settings() const { return copy.settings(); }

    uitest::ProgramCopy copy;
    QProcess process;
};

} // namespace

// A signal that asks the program to end closes it the normal way, with exit code 0 and the settings
// written as at Exit, also while the options dialog of the first start is up.
TEST_P(EndingSignal, WritesTheSettingsAndEnds) {
    const SignalCase& c = GetParam();
    writeFile(settings(), std::string("[Options]\r\n") + (c.firstStart ? "" : "Setup=Yes\r\n") +
                              "Songs Directory=" + copy.dir.file("none") +
                              "\r\nPlaylist Directory=" + copy.dir.file("none") + "\r\n");
    ASSERT_NO_FATAL_FAILURE(copy.start(process));
    ASSERT_NO_FATAL_FAILURE(copy.waitUntilListening(process));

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
