#include "ChildProcess.h"
#include "editing/Trash.h"
#include "platform/FileOps.h"

#include "FakePlatform.h"
#include "FileChecks.h"
#include "TempDir.h"
#include "platform/AppError.h"
#include "platform/AtomicFile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tunedeck;
using namespace tunedeck::test;
namespace fs = std::filesystem;

namespace {

// A write cut short by the file-size limit leaves the old file byte-identical and no temporary file.
TEST(WriteFileAtomically, FailureKeepsTheOldFile) {
    TempDir dir;
    const std::string path = dir.file("Party.m3u");
    writeFile(path, "old line\r\n");
    const int status = underFileSizeLimit(4096, [&] {
        const int error = errorOf([&] { writeFileAtomically(path, std::string(100000, 'x')); });
        const bool intact =
            readFile(path) == "old line\r\n" && entries(dir.str()) == std::vector<std::string>{"Party.m3u"};
        return error == EFBIG && intact;
    });
    EXPECT_EQ(status, 0);
}

// A folder standing where the file should be refuses the write and is left alone.
TEST(WriteFileAtomically, FolderInThePlaceIsRefused) {
    TempDir dir;
    fs::create_directory(dir.file("temp.m3u"));
    EXPECT_NE(errorOf([&] { writeFileAtomically(dir.file("temp.m3u"), "x\r\n"); }), 0);
    EXPECT_TRUE(fs::is_directory(dir.file("temp.m3u")));
    EXPECT_EQ(entries(dir.str()), std::vector<std::string>{"temp.m3u"});
}

// The write replaces a link's target, keeps the link and the old file's permissions.
TEST(WriteFileAtomically, FollowsALinkAndKeepsPermissions) {
    TempDir dir;
    const std::string target = dir.file("real.m3u");
    writeFile(target, "old\r\n");
    ::chmod(target.c_str(), 0640);
    fs::create_symlink("real.m3u", dir.file("link.m3u"));

    writeFileAtomically(dir.file("link.m3u"), "new\r\n");

    EXPECT_TRUE(fs::is_symlink(dir.file("link.m3u")));
    EXPECT_EQ(readFile(target), "new\r\n");
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(entries(dir.str()), (std::vector<std::string>{"link.m3u", "real.m3u"}));
}

// Exclusive creation refuses every name already in the folder, a dangling link included.
TEST(CreateExclusive, TakenNamesAreRefused) {
    TempDir dir;
    writeFile(dir.file("file.m3u"), "keep");
    fs::create_directory(dir.file("folder.m3u"));
    fs::create_symlink("nowhere", dir.file("dangling.m3u"));
    for (const char* name : {"file.m3u", "folder.m3u", "dangling.m3u"})
        EXPECT_FALSE(createExclusive(dir.file(name))) << name;
    EXPECT_EQ(readFile(dir.file("file.m3u")), "keep");
    EXPECT_FALSE(fs::exists(dir.file("nowhere")));

    EXPECT_TRUE(createExclusive(dir.file("new.m3u")));
    EXPECT_EQ(fs::file_size(dir.file("new.m3u")), 0u);
    EXPECT_EQ(errorOf([&] { createExclusive(dir.file("missing/x.m3u")); }), ENOENT);
}

// A rename onto a taken name fails with EEXIST and leaves both files as they were.
TEST(RenameNoReplace, NeverReplaces) {
    TempDir dir;
    writeFile(dir.file("a.m3u"), "a");
    writeFile(dir.file("b.m3u"), "b");
    EXPECT_EQ(errorOf([&] { renameNoReplace(dir.file("a.m3u"), dir.file("b.m3u")); }), EEXIST);
    EXPECT_EQ(readFile(dir.file("a.m3u")), "a");
    EXPECT_EQ(readFile(dir.file("b.m3u")), "b");

    renameNoReplace(dir.file("a.m3u"), dir.file("c.m3u"));
    EXPECT_FALSE(fs::exists(dir.file("a.m3u")));
    EXPECT_EQ(readFile(dir.file("c.m3u")), "a");
}

// A file the trash takes goes without a question; one it cannot take is deleted for good only on Yes to
// the question naming it, whose default is No, and a file that then cannot be unlinked reports errno.
TEST(DiscardFile, AsksBeforeDeletingForGood) {
    TempDir dir;
    FakePlatform platform;
    const std::string path = dir.file("odd \xff name.mp3");
    writeFile(path, "x");
    EXPECT_TRUE(discardFile(platform, path));
    EXPECT_THAT(platform.trashed, ::testing::ElementsAre(path));
    EXPECT_TRUE(platform.boxes.empty());

    platform.trashWorks = false;
    writeFile(path, "x");
    platform.answers = {MsgResult::No};
    EXPECT_FALSE(discardFile(platform, path));
    EXPECT_EQ(readFile(path), "x");
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text,
              "'odd \xff name.mp3' cannot be moved to the trash. Delete it permanently?");
    EXPECT_EQ(platform.boxes[0].buttons, MsgButtons::YesNoDefaultNo);
    EXPECT_EQ(platform.boxes[0].icon, MsgIcon::Exclamation);
    EXPECT_EQ(platform.boxes[0].title, "Tunedeck");

    platform.answers = {MsgResult::Yes};
    EXPECT_TRUE(discardFile(platform, path));
    EXPECT_FALSE(fs::exists(path));
    platform.answers = {MsgResult::Yes};
    EXPECT_EQ(errorOf([&] { discardFile(platform, path); }), ENOENT);
}

} // namespace
