#include "metadata/Bitrate.h"
#include "ChildProcess.h"
#include "TempDir.h"
#include "platform/AppError.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tunedeck;

namespace {

struct BitrateCase {
    std::string head;
    int expected;
};

class BitrateBytes : public testing::TestWithParam<BitrateCase> {};

// Only FB 80 and FB 90 as the second and third bytes are recognised; every other file gets the default.
TEST_P(BitrateBytes, ReadsTheSecondAndThirdBytes) {
    test::TempDir dir;
    const std::string path = dir.file("song.mp3");
    test::writeFile(path, GetParam().head);
    EXPECT_EQ(detectBitrate(path, 96), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BitrateBytes,
    testing::Values(BitrateCase{std::string("\xFF\xFB\x90\x00", 4) + std::string(500, '\0'), 128},
                    BitrateCase{std::string("\xFF\xFB\x80\x00", 4), 112},
                    BitrateCase{"\xFF\xFB\x90", 128},                 // exactly three bytes
                    BitrateCase{std::string("\x00\xFB\x80", 3), 112}, // the first byte is not looked at
                    BitrateCase{"\xFF\xFB\x92\x00", 96},              // padding bit
                    BitrateCase{"\xFF\xFB\xA0\x00", 96},              // 160 kbit/s
                    BitrateCase{"\xFF\xFA\x90\x00", 96},              // with CRC
                    BitrateCase{std::string("ID3\x03\x00", 5) + "\xFF\xFB\x90", 96}, // a tag first
                    BitrateCase{"\xFF\xFB", 96},                                     // too short
                    BitrateCase{"", 96}));

// The default is passed through as given, 0 included (the caller reports the division).
TEST(Bitrate, DefaultIsPassedThrough) {
    test::TempDir dir;
    const std::string path = dir.file("song.mp3");
    test::writeFile(path, "RIFF");
    EXPECT_EQ(detectBitrate(path, 0), 0);
    EXPECT_EQ(detectBitrate(path, 320), 320);
}

// A file that cannot be read is passed on as the file layer's failure.
TEST(Bitrate, UnreadableFileThrows) {
    test::TempDir dir;
    try {
        detectBitrate(dir.file("missing.mp3"), 96);
        FAIL() << "no failure";
    } catch (const AppError& e) {
        EXPECT_EQ(e.number(), ENOENT);
    }
    try {
        detectBitrate(dir.str(), 96);
        FAIL() << "no failure";
    } catch (const AppError& e) {
        EXPECT_EQ(e.number(), EISDIR);
    }
    // A pipe fails at once rather than waiting for a writer (checked in a child that an alarm ends).
    const std::string pipe = dir.file("pipe.mp3");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
    const int status = test::inChild([&] {
        alarm(10);
        try {
            detectBitrate(pipe, 96);
        } catch (const AppError&) {
            return true;
        }
        return false;
    });
    EXPECT_EQ(status, 0);
}

} // namespace
