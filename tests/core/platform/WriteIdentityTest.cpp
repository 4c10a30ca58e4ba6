#include "platform/AtomicFile.h"
#include "platform/FileIdentity.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace tunedeck;
using tunedeck::test::TempDir;
using tunedeck::test::writeFile;

namespace {

namespace fs = std::filesystem;

// A whole-file write tells the identity of the file it put in place, so the program's own write is not
// later taken for another program's; through a symbolic link it is the target's.
TEST(WriteIdentity, IsTheFileNowUnderTheName) {
    TempDir tmp;
    const std::string file = tmp.file("Mix.m3u");
    writeFile(file, "old\r\n");
    const std::optional<FileIdentity> before = identityOf(file);
    const FileIdentity written = writeFileAtomically(file, "new line\r\n");
    EXPECT_EQ(identityOf(file), written);
    ASSERT_TRUE(before);
    EXPECT_NE(written.inode, before->inode);
    EXPECT_EQ(written.size, 10);

    const std::string link = tmp.file("Link.m3u");
    fs::create_symlink(file, link);
    const FileIdentity throughLink = writeFileAtomically(link, "x\n");
    EXPECT_EQ(identityOf(file), throughLink);
    EXPECT_TRUE(fs::is_symlink(link));
}

} // namespace
