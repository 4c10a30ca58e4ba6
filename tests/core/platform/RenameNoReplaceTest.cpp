/*
 * Drives renameNoReplace through two scripted system calls, so that each case can make renameat2
 * or link fail with a chosen errno on an ordinary disk. The fixture copies the case's errnos into
 * namespace-level variables, which the scripted calls read each time they run. The test body then
 * sets up the target, renames once, and checks the error, the number of link attempts and what is
 * left in the folder.
 */
#include "platform/FileOps.h"

#include "FileChecks.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <unistd.h>

using namespace tunedeck;
using namespace tunedeck::test;

namespace {

namespace fs = std::filesystem;

// What the scripted calls give: an errno to fail with, or 0 to make the real call.
int renameError = 0;
int linkError = 0;
int linkCalls = 0;

// Passed in place of the real calls. A scripted failure sets errno as well as returning -1, as the
// real call would, because the errno is what the cases compare.
const RenameCalls kScripted{[](int fromDir, const char* from, int toDir, const char* to, unsigned flags) {
                                if (renameError != 0) {
                                    errno = renameError;
                                    return -1;
                                }
                                return ::renameat2(fromDir, from, toDir, to, flags);
                            },
                            [](const char* from, const char* to) {
                                // Counted before the failure check, so a refused attempt counts as
                                // a try too.
                                ++linkCalls;
                                if (linkError != 0) {
                                    errno = linkError;
                                    return -1;
                                }
                                return ::link(from, to);
                            }};

// What stands at the new name before the rename; the last two spoil the path above it instead.
enum class Target { Free, File, DanglingLink, FolderMissing, UnderAFile };

struct NoReplaceCase {
    const char* label;
    int renameError;
    int linkError;
    Target target;
    int expected;   // the errno thrown, 0 when the file is renamed
    bool linkTried; // whether the hard link was tried at all
};

void PrintTo(const NoReplaceCase& c, std::ostream* out) {
    *out << c.label;
}

class RenameWithoutTheCalls : public ::testing::TestWithParam<NoReplaceCase> {
protected:
    void SetUp() override {
        renameError = GetParam().renameError;
        linkError = GetParam().linkError;
        linkCalls = 0;
    }
    // Back to 0, so a later use of kScripted makes the real calls; the count is left, since SetUp
    // clears it.
    void TearDown() override { renameError = linkError = 0; }
};

// Where the file system lacks RENAME_NOREPLACE and hard links, a free name is taken by a plain rename and
// a taken one (a file, a dangling link) is still refused with EEXIST; any other failure of either call, or
// of the look at the target, is reported as it is and moves nothing.
TEST_P(RenameWithoutTheCalls, RenamesOnlyOntoAFreeName) {
    const NoReplaceCase& c = GetParam();
    TempDir dir;
    const std::string from = dir.file("Old.mp3");
    writeFile(from, "old song");
    std::string to = dir.file("New.mp3");
    switch (c.target) {
    case Target::Free:
        break;
    case Target::File:
        writeFile(to, "other song");
        break;
    case Target::DanglingLink:
        // The link's target is never created, so a check that follows links would call this name
        // free.
        fs::create_symlink(dir.file("nowhere.mp3"), to);
        break;
    case Target::FolderMissing:
        to = dir.file("missing/New.mp3");
        break;
    case Target::UnderAFile:
        // A regular file used as a folder gives ENOTDIR, where a missing folder gives ENOENT.
        writeFile(dir.file("plain"), "x");
        to = dir.file("plain/New.mp3");
        break;
    }

    EXPECT_EQ(errorOf([&] { renameNoReplace(from, to, kScripted); }), c.expected)
        << std::strerror(c.expected);

    EXPECT_EQ(linkCalls, c.linkTried ? 1 : 0);
    if (c.expected == 0) {
        EXPECT_FALSE(fs::exists(fs::symlink_status(from)));
        EXPECT_EQ(readFile(to), "old song");
        // The exact listing also catches an old name left behind after a hard link made the new
        // one.
        EXPECT_EQ(entries(dir.str()), std::vector<std::string>{"New.mp3"});
        return;
    }
    EXPECT_EQ(readFile(from), "old song");
    if (c.target == Target::File) {
        EXPECT_EQ(readFile(to), "other song");
    } else if (c.target == Target::DanglingLink) {
        EXPECT_TRUE(fs::is_symlink(to));
    } else if (c.target == Target::Free) {
        // symlink_status does not follow links, so even a dangling one left at the new name would
        // fail here.
        EXPECT_FALSE(fs::exists(fs::symlink_status(to)));
    }
}

// In exfat_fuse_taken, renameat2 gives EINVAL, link is tried and gives EPERM, and the file already
// there makes the result EEXIST. In no_flag_real_link_taken the link errno is 0, so the real link
// runs and itself meets the taken name. In rename_refused, EACCES ends the attempt with no link
// tried. Labels become test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Calls, RenameWithoutTheCalls,
    ::testing::Values(
        NoReplaceCase{"exfat_fuse_free", EINVAL, EPERM, Target::Free, 0, true},
        NoReplaceCase{"exfat_fuse_taken", EINVAL, EPERM, Target::File, EEXIST, true},
        NoReplaceCase{"exfat_fuse_dangling_link", EINVAL, EPERM, Target::DanglingLink, EEXIST, true},
        NoReplaceCase{"nosys_notsupp_free", ENOSYS, EOPNOTSUPP, Target::Free, 0, true},
        NoReplaceCase{"notsupp_einval_taken", EOPNOTSUPP, EINVAL, Target::File, EEXIST, true},
        NoReplaceCase{"nosys_nosys_free", ENOSYS, ENOSYS, Target::Free, 0, true},
        NoReplaceCase{"no_flag_real_link_free", EINVAL, 0, Target::Free, 0, true},
        NoReplaceCase{"no_flag_real_link_taken", EINVAL, 0, Target::File, EEXIST, true},
        NoReplaceCase{"rename_refused", EACCES, EPERM, Target::Free, EACCES, false},
        NoReplaceCase{"rename_busy", EBUSY, EPERM, Target::Free, EBUSY, false},
        NoReplaceCase{"link_refused", EINVAL, EACCES, Target::Free, EACCES, true},
        NoReplaceCase{"link_other_volume", EINVAL, EXDEV, Target::Free, EXDEV, true},
        NoReplaceCase{"plain_rename_folder_missing", EINVAL, EPERM, Target::FolderMissing, ENOENT, true},
        NoReplaceCase{"plain_rename_under_a_file", EINVAL, EPERM, Target::UnderAFile, ENOTDIR, true}),
    [](const auto& p) { return std::string(p.param.label); });

} // namespace
