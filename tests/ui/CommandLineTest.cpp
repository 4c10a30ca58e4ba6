#include "ProgramCopy.h"
#include "UiTest.h"
#include "Version.h"

#include <QLocalServer>
#include <QProcess>

#include <gmock/gmock.h>

#include <string>
#include <vector>

namespace {

struct Outcome {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// The program as a terminal without any window system would start it: no display, no Wayland socket and
// no platform chosen by the environment.
class CommandLineTest : public ::testing::Test, protected uitest::WithApp {
protected:
    void SetUp() override { copy.make(); }

    Outcome run(const QStringList& arguments) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(name);
        env.insert("XDG_CONFIG_HOME", QString::fromStdString(copy.dir.file("config")));
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QString::fromStdString(copy.program()), arguments);
        EXPECT_TRUE(p.waitForFinished(uitest::kProgramWaitMs));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        return {p.exitCode(), p.readAllStandardOutput().toStdString(),
                p.readAllStandardError().toStdString()};
    }

    uitest::ProgramCopy copy;
};

using ::testing::HasSubstr;
using ::testing::StartsWith;

} // namespace

// --help prints the usage with the rule for where the settings file lives and ends with 0; a copy already
// running for the same settings file hears nothing of it.
TEST_F(CommandLineTest, HelpNeedsNoDisplayAndLeavesARunningCopyAlone) {
    QLocalServer running;
    ASSERT_TRUE(running.listen(InstanceChannel::serverName(copy.settings())));

    for (const char* option : {"--help", "-h"}) {
        const Outcome r = run({option});
        EXPECT_EQ(r.exitCode, 0) << option << r.err;
        EXPECT_THAT(r.out, StartsWith("Usage: tunedeck [options]")) << option;
        EXPECT_THAT(r.out, HasSubstr("--version")) << option;
        EXPECT_THAT(r.out, HasSubstr("beside the program file when that folder is\n  writable or already "
                                     "holds one"))
            << option;
        EXPECT_THAT(r.out, HasSubstr("~/.config/tunedeck/tunedeck.ini")) << option;
        EXPECT_EQ(r.err, "") << option;
    }
    EXPECT_FALSE(running.hasPendingConnections());
    EXPECT_FALSE(running.waitForNewConnection(100));
    EXPECT_FALSE(std::filesystem::exists(copy.settings()));
}

// --version prints the program's name and version and ends with 0, also after one of Qt's own options.
TEST_F(CommandLineTest, VersionNeedsNoDisplay) {
    const std::string expected = std::string(tunedeck::kAppTitle) + " " +
                                 std::to_string(tunedeck::kVersionMajor) + "." +
                                 std::to_string(tunedeck::kVersionMinor) + "\n";
    for (const QStringList& arguments : std::vector<QStringList>{{"--version"},
                                                                 {"-v"},
                                                                 {"-platform", "offscreen", "--version"},
                                                                 {"-style=fusion", "--version"}}) {
        const Outcome r = run(arguments);
        EXPECT_EQ(r.exitCode, 0) << arguments.join(' ').toStdString() << r.err;
        EXPECT_EQ(r.out, expected) << arguments.join(' ').toStdString();
        EXPECT_EQ(r.err, "") << arguments.join(' ').toStdString();
    }
}

// An option the program does not know, or one of Qt's without its value, prints what is wrong and the
// usage to stderr and ends with 2, before any window system is asked for.
TEST_F(CommandLineTest, UnknownOptionPrintsTheUsageAndEndsWith2) {
    struct Case {
        QStringList arguments;
        const char* fault;
    };
    for (const Case& c :
         {Case{{"--frobnicate"}, "Unknown option 'frobnicate'."}, Case{{"-x"}, "Unknown option 'x'."},
          Case{{"-style", "fusion", "--bogus"}, "Unknown option 'bogus'."},
          Case{{"-platform"}, "Missing value after '-platform'."}}) {
        const Outcome r = run(c.arguments);
        const std::string shown = c.arguments.join(' ').toStdString();
        EXPECT_EQ(r.exitCode, 2) << shown << r.err;
        EXPECT_EQ(r.out, "") << shown;
        EXPECT_THAT(r.err, StartsWith(std::string("tunedeck: ") + c.fault)) << shown;
        EXPECT_THAT(r.err, HasSubstr("Usage: tunedeck [options]")) << shown;
    }
}
