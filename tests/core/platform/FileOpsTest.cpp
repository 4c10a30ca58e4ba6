#include "platform/FileOps.h"

#include "ChildProcess.h"
#include "FakePlatform.h"
#include "Form1.h"
#include "TempDir.h"
#include "shell/IniFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace tunedeck;
using namespace tunedeck::test;

namespace {

// A regressed open would wait for a writer for ever; the alarm ends the child instead.
constexpr unsigned kWatchdogSeconds = 10;

struct OpenCase {
    const char* label;
    const char* path; // relative to the fixture folder, or absolute
    int flags;
    int error; // 0: opens
};

void PrintTo(const OpenCase& c, std::ostream* out) {
    *out << c.label;
}

class OpenRegular : public ::testing::TestWithParam<OpenCase> {};

// Only a regular file opens, at once and then blocking and close-on-exec; a FIFO, a device or a folder is
// refused without waiting, in either direction.
TEST_P(OpenRegular, OpensOnlyRegularFilesWithoutWaiting) {
    const OpenCase& c = GetParam();
    TempDir dir;
    writeFile(dir.file("song.mp3"), "x");
    ASSERT_EQ(::mkfifo(dir.file("pipe.m3u").c_str(), 0644), 0);
    std::filesystem::create_directory(dir.file("folder.m3u"));
    const std::string path = c.path[0] == '/' ? c.path : dir.file(c.path);

    const int status = inChild([&] {
        ::alarm(kWatchdogSeconds);
        const int fd = openRegularFile(path, c.flags);
        if (c.error != 0)
            return fd < 0 && errno == c.error;
        const int fileStatus = ::fcntl(fd, F_GETFL);
        const int descriptor = ::fcntl(fd, F_GETFD);
        return fd >= 0 && (fileStatus & O_NONBLOCK) == 0 && (descriptor & FD_CLOEXEC) != 0;
    });
    EXPECT_EQ(status, 0) << "1: wrong outcome; 114: it waited";
}

INSTANTIATE_TEST_SUITE_P(Cases, OpenRegular,
                         ::testing::Values(OpenCase{"Regular", "song.mp3", O_RDONLY, 0},
                                           OpenCase{"RegularForAppending", "song.mp3", O_RDWR | O_APPEND, 0},
                                           OpenCase{"FifoForReading", "pipe.m3u", O_RDONLY, EINVAL},
                                           OpenCase{"FifoForWriting", "pipe.m3u", O_WRONLY, EINVAL},
                                           OpenCase{"Device", "/dev/null", O_RDONLY, EINVAL},
                                           OpenCase{"Folder", "folder.m3u", O_RDONLY, EISDIR},
                                           OpenCase{"Missing", "missing.m3u", O_RDONLY, ENOENT}),
                         [](const auto& param) { return std::string(param.param.label); });

// A FIFO named tunedeck.ini reads as a file without keys, so start-up gets the defaults instead of
// hanging, and a write leaves the FIFO as it was.
TEST(SettingsFile, FifoGivesTheDefaults) {
    TempDir dir;
    const std::string path = dir.file("tunedeck.ini");
    ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);

    const int status = inChild([&] {
        ::alarm(kWatchdogSeconds);
        FakePlatform platform;
        platform.programDir = dir.str();
        Form1 form(platform);
        form.settingsPath = path;
        const bool defaults = form.readSetting("Options", "Caption", "Music") == "Music" &&
                              !IniFile::load(path).value("Options", "Setup");
        form.writeSetting("Options", "Caption", "Mine");
        return defaults && platform.boxes.empty();
    });

    EXPECT_EQ(status, 0) << "1: wrong outcome; 114: it waited";
    struct stat st {};
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

} // namespace
