#include "metadata/Bitrate.h"
#include "CaseName.h"
#include "ChildProcess.h"
#include "Mp3Tools.h"
#include "TempDir.h"
#include "platform/AppError.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tunedeck;
namespace mp3 = tunedeck::test::mp3;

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

// A real frame in place of a guess: the same bytes after a real frame header give that frame's bitrate, as
// the decoder does; without a frame that the next one confirms, the guesses stay.
TEST(Bitrate, ARealFrameAtTheStartIsDecoded) {
    test::TempDir dir;
    const std::string path = dir.file("song.mp3");
    const std::pair<std::string, int> cases[] = {{mp3::frames("\xFF\xFB\x90\x00", 417, 10), 128},
                                                 {mp3::frames("\xFF\xFB\x80\x00", 365, 10), 112},
                                                 {mp3::frames("\xFF\xFB\xA0\x00", 522, 10), 160},
                                                 {mp3::frames("\xFF\xFA\x90\x00", 417, 10), 128},
                                                 {mp3::frames("\xFF\xFB\x92\x00", 418, 10), 128}};
    for (const auto& [bytes, expected] : cases) {
        test::writeFile(path, bytes);
        const AudioInfo info = detectAudio(path, 96);
        EXPECT_EQ(info.bitrate, expected);
        EXPECT_TRUE(info.fromFrames);
        EXPECT_DOUBLE_EQ(info.seconds, bytes.size() * 8.0 / 1000 / expected);
    }
}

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

namespace {

using tunedeck::test::CaseName;

// --- Every kind of header, against the decoder ----------------------------------------------------------

// The standard's tables, written out once more here so that mpg123 can judge them.
int standardBitrate(int version, int layer, int index) {
    static const int v1[3][15] = {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
                                  {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
                                  {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}};
    static const int v2[2][15] = {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
                                  {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}};
    return version == 3 ? v1[layer - 1][index] : v2[layer == 1 ? 0 : 1][index];
}

int standardRate(int version, int index) {
    static const int rates[3] = {44100, 48000, 32000};
    return rates[index] / (version == 3 ? 1 : version == 2 ? 2 : 4);
}

// Every version, layer, bitrate and sample rate: a file of such frames (with and without padding) gives
// the bitrate mpg123 decodes it at and the length of the frames mpg123 counts.
TEST(Bitrate, EveryHeaderAgreesWithTheDecoder) {
    test::TempDir dir;
    const std::string path = dir.file("song.mp3");
    for (const int version : {3, 2, 0}) {
        for (int layer = 1; layer <= 3; ++layer) {
            for (int index = 1; index <= 14; ++index) {
                for (int rate = 0; rate < 3; ++rate) {
                    const int kbps = standardBitrate(version, layer, index);
                    const int hz = standardRate(version, rate);
                    const bool padded = (index + rate) % 2 == 1;
                    const long bits = kbps * 1000L;
                    const std::size_t length =
                        layer == 1 ? (12 * bits / hz + padded) * 4
                                   : (layer == 3 && version != 3 ? 72 : 144) * bits / hz + padded;
                    // Layer II at 32 to 80 kbit/s may only be mono in MPEG 1.
                    const char mode =
                        layer == 2 && version == 3 && kbps <= 80 && kbps != 64 ? '\xC0' : '\x00';
                    std::string header{'\xFF', static_cast<char>(0xE0 | version << 3 | (4 - layer) << 1 | 1),
                                       static_cast<char>(index << 4 | rate << 2 | (padded ? 2 : 0)), mode};
                    test::writeFile(path, mp3::frames(header, length, 40));
                    const AudioInfo info = detectAudio(path, 1);
                    const mp3::Decoded decoded = mp3::mpg123(path);
                    SCOPED_TRACE(testing::Message() << "version " << version << " layer " << layer << " "
                                                    << kbps << " kbit/s " << hz << " Hz");
                    ASSERT_EQ(decoded.frames, 40);
                    EXPECT_EQ(decoded.sampleRate, hz);
                    EXPECT_EQ(info.bitrate, kbps);
                    EXPECT_TRUE(info.fromFrames);
                    // Frames all of one size are up to a padding slot off the average a real stream keeps.
                    EXPECT_NEAR(info.seconds, decoded.seconds, decoded.seconds / 10);
                }
            }
        }
    }
}

// --- Finding the first frame ---------------------------------------------------------------------------

const std::string k128 =
    std::string("\xFF\xFB\x90\x00", 4); // MPEG 1 Layer III, 128 kbit/s, 44.1 kHz: 417 bytes
const std::string k192 = std::string("\xFF\xFB\xB0\x00", 4); // 192 kbit/s: 626 bytes
const std::string k256 = std::string("\xFF\xFB\xD0\x00", 4); // 256 kbit/s: 835 bytes

std::string id3v1() {
    return "TAG" + std::string(125, ' ');
}

struct SearchCase {
    const char* name;
    std::string bytes;
    int bitrate; // 96 is the default: no frame
    long long audioStart = 0;
    long long audioBytes = 0;
};

class FrameSearch : public testing::TestWithParam<SearchCase> {};

// The first frame is the first header that the next header confirms, past an ID3v2 tag and within 64 KiB
// of it; a CBR file's length is its audio's bytes at that bitrate.
TEST_P(FrameSearch, FindsTheFirstRealFrame) {
    test::TempDir dir;
    const std::string path = dir.file("song.mp3");
    test::writeFile(path, GetParam().bytes);
    const AudioInfo info = detectAudio(path, 96);
    EXPECT_EQ(info.bitrate, GetParam().bitrate);
    EXPECT_EQ(info.fromFrames, GetParam().audioBytes > 0);
    const double bytes = GetParam().audioBytes > 0 ? static_cast<double>(GetParam().audioBytes)
                                                   : static_cast<double>(GetParam().bytes.size());
    EXPECT_DOUBLE_EQ(info.seconds, bytes * 8 / 1000 / info.bitrate);
}

std::string tagOf(std::size_t bodyBytes, unsigned flags = 0, int version = 3) {
    return mp3::tag(version, flags, mp3::frame(version, "TIT2", mp3::text(0, "T")), bodyBytes - 11);
}

const std::string kTag = tagOf(2000);
// A tag whose padding holds what looks like three frames at 256 kbit/s.
const std::string kTagWithFrames =
    mp3::tag(3, 0, mp3::frame(3, "TIT2", mp3::text(0, "T")) + mp3::frames(k256, 835, 3));

INSTANTIATE_TEST_SUITE_P(
    Table, FrameSearch,
    testing::Values(
        SearchCase{"AtTheStart", mp3::frames(k192, 626, 20), 192, 0, 626 * 20},
        SearchCase{"AfterJunk", std::string(1000, '\0') + mp3::frames(k192, 626, 20), 192, 1000, 626 * 20},
        // A header whose next header does not follow is a stray FF in the data.
        SearchCase{"StrayHeaderFirst", k256 + std::string(300, '\x11') + mp3::frames(k192, 626, 20), 192, 304,
                   626 * 20},
        SearchCase{
            "NextHeaderOfAnotherRate",
            mp3::frames(k256, 835, 1) + mp3::frames("\xFF\xFB\xB4\x00", 681, 1) + std::string(200, '\0'), 96},
        SearchCase{"AfterId3v2", kTag + mp3::frames(k192, 626, 20), 192, 2010, 626 * 20},
        SearchCase{"FramesInsideTheTagAreNotAudio", kTagWithFrames + mp3::frames(k192, 626, 20), 192,
                   static_cast<long long>(kTagWithFrames.size()), 626 * 20},
        SearchCase{"Id3v2WithFooter",
                   tagOf(500, 0x10, 4) + std::string("3DI\x04\x00\x10", 6) + mp3::syncsafe(500) +
                       mp3::frames(k192, 626, 20),
                   192, 520, 626 * 20},
        SearchCase{"TwoId3v2Tags", kTag + kTagWithFrames + mp3::frames(k192, 626, 20), 192,
                   static_cast<long long>(kTag.size() + kTagWithFrames.size()), 626 * 20},
        SearchCase{"WithId3v1", mp3::frames(k192, 626, 20) + id3v1(), 192, 0, 626 * 20},
        // One frame ending where the audio ends needs no next header.
        SearchCase{"OneFrameBeforeId3v1", mp3::frames(k192, 626, 1) + id3v1(), 192, 0, 626},
        SearchCase{"OneFrameAndJunk", mp3::frames(k192, 626, 1) + std::string(10, '\0'), 96},
        SearchCase{"WithinTheSearch", std::string(65530, '\0') + mp3::frames(k192, 626, 20), 192, 65530,
                   626 * 20},
        SearchCase{"PastTheSearch", std::string(65537, '\0') + mp3::frames(k192, 626, 20), 96},
        SearchCase{"PastTheSearchAfterATag", kTag + std::string(65537, '\0') + mp3::frames(k192, 626, 20),
                   96},
        // Free format: the bitrate from the frames' spacing, 384 bytes at 48 kHz.
        SearchCase{"FreeFormat", mp3::frames("\xFF\xFB\x04\x00", 384, 20), 128, 0, 384 * 20},
        SearchCase{"ReservedSampleRate", mp3::frames("\xFF\xFB\x9C\x00", 417, 20), 96},
        SearchCase{"ReservedVersion", mp3::frames("\xFF\xEB\x90\x00", 417, 20), 96},
        // No frame, yet the first bytes are one of the two recognised.
        SearchCase{"ReservedEmphasis", mp3::frames("\xFF\xFB\x90\x02", 417, 20), 128},
        // Broken input: a file without the information, at once.
        SearchCase{"EndlessFF", std::string(200000, '\xFF'), 96},
        SearchCase{"TagSizePastTheEnd",
                   std::string("ID3\x03\x00\x00\x7F\x7F\x7F\x7F", 10) + mp3::frames(k192, 626, 20), 96},
        SearchCase{"TruncatedTagHeader", std::string("ID3\x03\x00\x00\x00", 7), 96},
        SearchCase{"TruncatedFrameHeader", std::string(k192, 0, 3), 96}, SearchCase{"OnlyATag", kTag, 96}),
    CaseName());

// --- VBR headers -------------------------------------------------------------------------------------

// A first frame carrying `id` ("Xing", "Info", "VBRI") at `at` with the frame count `count`.
std::string vbrFrame(const std::string& header, std::size_t length, const std::string& id, std::size_t at,
                     std::uint32_t count, bool countFlag = true) {
    std::string f = mp3::frames(header, length, 1);
    if (id == "VBRI")
        f.replace(at, 18,
                  "VBRI" + mp3::be(1, 2) + mp3::be(0, 2) + mp3::be(75, 2) + mp3::be(0, 4) +
                      mp3::be(count, 4));
    else
        f.replace(at, 12, id + mp3::be(countFlag ? 1 : 0, 4) + mp3::be(count, 4));
    return f;
}

// 75 frames at 128 kbit/s and 25 at 256: 52,150 bytes over 100 frames of 1152 samples at 44.1 kHz.
const std::string kMixed = mp3::frames(k128, 417, 75) + mp3::frames(k256, 835, 25);

struct VbrCase {
    const char* name;
    std::string bytes;
    int bitrate;
    double seconds;
};

class VbrHeaders : public testing::TestWithParam<VbrCase> {};

// A Xing, Info or VBRI header gives the frame count: the length is exact and the bitrate the average
// over the frames it counts; without a usable count the first frame's bitrate holds.
TEST_P(VbrHeaders, GiveTheFrameCount) {
    test::TempDir dir;
    const std::string path = dir.file("song.mp3");
    test::writeFile(path, GetParam().bytes);
    const AudioInfo info = detectAudio(path, 96);
    EXPECT_EQ(info.bitrate, GetParam().bitrate);
    EXPECT_NEAR(info.seconds, GetParam().seconds, 1e-9);
}

constexpr double kHundredFrames = 100 * 1152 / 44100.0;

INSTANTIATE_TEST_SUITE_P(
    Table, VbrHeaders,
    testing::Values(
        VbrCase{"Xing", vbrFrame(k128, 417, "Xing", 36, 100) + kMixed, 160, kHundredFrames},
        VbrCase{"Info", vbrFrame(k128, 417, "Info", 36, 100) + kMixed, 160, kHundredFrames},
        VbrCase{"VBRI", vbrFrame(k128, 417, "VBRI", 36, 100) + kMixed, 160, kHundredFrames},
        VbrCase{"XingAfterId3v2AndBeforeId3v1",
                kTag + vbrFrame(k128, 417, "Xing", 36, 100) + kMixed + id3v1(), 160, kHundredFrames},
        // The header's place follows the side information: mono, CRC, MPEG 2.
        VbrCase{"XingMono", vbrFrame("\xFF\xFB\x90\xC0", 417, "Xing", 21, 100) + kMixed, 160, kHundredFrames},
        VbrCase{"XingWithCrc",
                vbrFrame("\xFF\xFA\x90\x00", 417, "Xing", 38, 100) +
                    mp3::frames("\xFF\xFA\x90\x00", 417, 75) + mp3::frames("\xFF\xFA\xD0\x00", 835, 25),
                160, kHundredFrames},
        VbrCase{"XingMpeg2",
                vbrFrame("\xFF\xF3\x80\x00", 208, "Xing", 21, 400) +
                    mp3::frames("\xFF\xF3\x80\x00", 208, 400),
                64, 400 * 576 / 22050.0},
        VbrCase{"XingMpeg2Mono",
                vbrFrame("\xFF\xF3\x80\xC0", 208, "Xing", 13, 400) +
                    mp3::frames("\xFF\xF3\x80\xC0", 208, 400),
                64, 400 * 576 / 22050.0},
        // No count, or one that cannot be: the frame's own bitrate and the bytes.
        VbrCase{"XingWithoutCount", vbrFrame(k128, 417, "Xing", 36, 100, false) + kMixed, 128,
                (417 + 52150) * 8 / 1000.0 / 128},
        VbrCase{"XingCountZero", vbrFrame(k128, 417, "Xing", 36, 0) + kMixed, 128,
                (417 + 52150) * 8 / 1000.0 / 128},
        VbrCase{"XingCountHuge", vbrFrame(k128, 417, "Xing", 36, 0xFFFFFFFF) + kMixed, 128,
                (417 + 52150) * 8 / 1000.0 / 128},
        VbrCase{"XingInTheWrongPlace", vbrFrame(k128, 417, "Xing", 21, 100) + kMixed, 128,
                (417 + 52150) * 8 / 1000.0 / 128}),
    CaseName());

} // namespace
