#include "platform/AtomicFile.h"

#include "ChildProcess.h"
#include "CommandFixture.h"
#include "FakePlatform.h"
#include "FileChecks.h"
#include "Form1.h"
#include "TempDir.h"
#include "platform/AppError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <grp.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace tunedeck;
using namespace tunedeck::test;
namespace fs = std::filesystem;

namespace {

constexpr uid_t kNobody = 65534;

mode_t modeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Gives up root for good; root may write any file, an ordinary user may not.
bool becomeNobody() {
    return ::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0;
}

void own(const std::string& path, uid_t uid) {
    ASSERT_EQ(::lchown(path.c_str(), uid, uid), 0) << path;
}

// Sets a file's modification time an hour back, as a save killed long ago leaves it.
void age(const std::string& path) {
    const timespec times[2] = {{std::time(nullptr) - 3600, 0}, {std::time(nullptr) - 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

struct ProtectedCase {
    const char* label;
    const char* name; // what the save is asked to write
    uid_t owner;      // of the file that holds the bytes
    mode_t mode;      // of that file
    bool throughLink; // `name` is a link to real.m3u
};

void PrintTo(const ProtectedCase& c, std::ostream* out) {
    *out << c.label;
}

class ProtectedTarget : public ::testing::TestWithParam<ProtectedCase> {};

// A file the user may not write is refused with EACCES and left exactly as it was, though its folder would
// take the temporary file; through a link too. Runs as another user, since root may write anything.
TEST_P(ProtectedTarget, IsRefusedAndKeptAsItWas) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to switch to another user";
    const ProtectedCase& c = GetParam();
    TempDir dir;
    fs::permissions(dir.path(), fs::perms(0755));
    const std::string folder = dir.file("lists");
    fs::create_directory(folder);
    own(folder, kNobody);
    const std::string real = folder + "/" + (c.throughLink ? "real.m3u" : c.name);
    writeFile(real, "old\r\n");
    own(real, c.owner);
    ::chmod(real.c_str(), c.mode);
    if (c.throughLink) {
        fs::create_symlink("real.m3u", folder + "/" + c.name);
        own(folder + "/" + c.name, kNobody);
    }
    const std::vector<std::string> before = entries(folder);

    const int status = inChild([&] {
        return becomeNobody() &&
               errorOf([&] { writeFileAtomically(folder + "/" + c.name, "new\r\n"); }) == EACCES;
    });

    EXPECT_EQ(status, 0);
    EXPECT_EQ(readFile(real), "old\r\n");
    EXPECT_EQ(modeOf(real), c.mode);
    EXPECT_EQ(entries(folder), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProtectedTarget,
                         ::testing::Values(ProtectedCase{"ReadOnly", "Party.m3u", kNobody, 0444, false},
                                           ProtectedCase{"SomeoneElses", "Party.m3u", 0, 0644, false},
                                           ProtectedCase{"LinkToReadOnly", "Party.m3u", kNobody, 0444, true}),
                         [](const auto& param) { return std::string(param.param.label); });

// A replace keeps the old file's permission bits, whatever they were, and (when root writes) its owner.
TEST(WriteFileAtomically, ReplaceKeepsPermissionBits) {
    for (const mode_t mode : {0600, 0604, 0660, 0755, 0640}) {
        TempDir dir;
        const std::string path = dir.file("Party.m3u");
        writeFile(path, "old\r\n");
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        if (::geteuid() == 0)
            own(path, kNobody);

        writeFileAtomically(path, "new\r\n");

        EXPECT_EQ(readFile(path), "new\r\n");
        EXPECT_EQ(modeOf(path), mode) << std::oct << mode;
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        if (::geteuid() == 0) {
            EXPECT_EQ(st.st_uid, kNobody);
        }
        EXPECT_EQ(entries(dir.str()), std::vector<std::string>{"Party.m3u"});
    }
}

// A name as long as the file system allows (255 bytes) saves: the temporary file's name does not grow
// with the target's.
TEST(WriteFileAtomically, LongestNamesSave) {
    for (const std::size_t length : {248u, 251u, 255u}) {
        TempDir dir;
        const std::string name = std::string(length - 4, 'n') + ".m3u";
        writeFileAtomically(dir.file(name), "line\r\n");
        EXPECT_EQ(readFile(dir.file(name)), "line\r\n") << length;
        EXPECT_EQ(entries(dir.str()), std::vector<std::string>{name}) << length;
    }
}

// The next save into a folder removes the temporary files a killed save left there: only old, unlocked,
// regular files of our own pattern and owner. A save in progress (its file locked), a fresh file, and
// anything else of a similar name stay.
TEST(WriteFileAtomically, NextSaveRemovesLeftovers) {
    TempDir dir;
    const std::string gone = ".tunedeck-Ab3dE9";
    std::vector<std::string> kept = {".tunedeck-Young1", ".tunedeck-Locked",  ".tunedeck-Folder",
                                     ".tunedeck-Linked", ".tunedeck-Short",   ".tunedeck-TooLong1",
                                     ".tunedeck-Ab3d.9", ".Party.m3u.Ab3dE9", "Party.m3u"};
    for (const std::string& name : {gone, std::string(".tunedeck-Locked"), std::string(".tunedeck-Short"),
                                    std::string(".tunedeck-TooLong1"), std::string(".tunedeck-Ab3d.9"),
                                    std::string(".Party.m3u.Ab3dE9"), std::string("Party.m3u")}) {
        writeFile(dir.file(name), "x");
        age(dir.file(name));
    }
    writeFile(dir.file(".tunedeck-Young1"), "x");
    fs::create_directory(dir.file(".tunedeck-Folder"));
    age(dir.file(".tunedeck-Folder"));
    fs::create_symlink("Party.m3u", dir.file(".tunedeck-Linked"));
    age(dir.file(".tunedeck-Linked"));
    if (::geteuid() == 0) {
        writeFile(dir.file(".tunedeck-Others"), "x");
        own(dir.file(".tunedeck-Others"), kNobody);
        age(dir.file(".tunedeck-Others"));
        kept.push_back(".tunedeck-Others");
    }
    const int held = ::open(dir.file(".tunedeck-Locked").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    writeFileAtomically(dir.file("Party.m3u"), "new\r\n");
    ::close(held);

    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(entries(dir.str()), kept);
    EXPECT_EQ(readFile(dir.file("Party.m3u")), "new\r\n");
}

using ProtectedPlaylist = CommandFixture;

// Removing a song from a playlist the user may not write reports the usual delete failure and leaves the
// file as it was.
TEST_F(ProtectedPlaylist, RemovalReportsTheFailureAndKeepsTheFile) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to switch to another user";
    song("A.mp3");
    song("B.mp3");
    const std::string party = playlist("Party", {"A.mp3", "B.mp3"});
    build();
    click(playlistNode("Party"));
    ASSERT_EQ(form.songview2.count(), 2);
    for (const auto& e : fs::recursive_directory_iterator(dir.path()))
        own(e.path().string(), kNobody);
    own(dir.str(), kNobody);
    ::chmod(party.c_str(), 0444);
    const std::string before = readFile(party);

    const int status = inChild([&] {
        if (!becomeNobody())
            return false;
        focus(Pane::songview2);
        select(form.songview2, {"A"});
        form.itemdelete_Click();
        return platform.boxes.size() == 2 &&
               platform.boxes[1].text.rfind("The following error occured while trying to delete your "
                                            "song/playlist: 'Permission denied'",
                                            0) == 0;
    });

    EXPECT_EQ(status, 0);
    EXPECT_EQ(readFile(party), before);
    EXPECT_EQ(modeOf(party), 0444u);
}

// Settings the user may not write are not replaced at shutdown's writes; the file keeps its bytes.
TEST(ProtectedSettings, WriteLeavesTheFileAlone) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to switch to another user";
    TempDir dir;
    fs::permissions(dir.path(), fs::perms(0755));
    own(dir.str(), kNobody);
    const std::string path = dir.file("tunedeck.ini");
    writeFile(path, "[Options]\r\nCaption=Mine\r\n");
    own(path, kNobody);
    ::chmod(path.c_str(), 0444);

    const int status = inChild([&] {
        if (!becomeNobody())
            return false;
        FakePlatform platform;
        platform.programDir = dir.str();
        Form1 form(platform);
        form.settingsPath = path;
        form.writeSetting("Options", "Caption", "Theirs");
        return form.readSetting("Options", "Caption", "Music") == "Mine" && platform.boxes.empty();
    });

    EXPECT_EQ(status, 0);
    EXPECT_EQ(readFile(path), "[Options]\r\nCaption=Mine\r\n");
    EXPECT_EQ(entries(dir.str()), std::vector<std::string>{"tunedeck.ini"});
}

} // namespace
