// True lengths of files made by the real encoder, and of hand-made Layer I and II streams, against what
// the real decoder plays (mpg123 -t): the quick read the walk does and the frame count of the dialog.

#include "CaseName.h"
#include "Mp3Tools.h"
#include "TempDir.h"
#include "metadata/Bitrate.h"
#include "metadata/FileBytes.h"

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

using namespace tunedeck;
namespace mp3 = tunedeck::test::mp3;

namespace {

using tunedeck::test::CaseName;

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void spit(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// What is done to the encoder's file before it is measured.
enum class Around {
    Nothing,
    JunkBefore,       // bytes that are no frame ahead of the first one
    TagAndJunkBefore, // an ID3v2 tag, then junk
    Ape,              // an APEv2 tag at the end, by mutagen
    Lyrics3AndId3v1,  // a Lyrics3 v2 block and an ID3v1 tag at the end
    LastFrameCut,     // the file ends inside its last frame
    CutInHalf,        // half the file gone, though its VBR header counts it whole
    ZerosAfter,       // zero bytes after the last frame, as a careless cutter leaves them
    StraySyncsBefore, // junk in which a header and its next one stand by chance
};

struct LengthCase {
    const char* name;
    std::vector<std::string> lame; // empty: `make` gives the bytes
    Around around = Around::Nothing;
    bool walkExact = true; // the walk's quick read is within 1% too (not for VBR without a VBR header)
    int bitrate = 0;       // what the count gives, where the stream has one rate
    std::function<std::string()> make = {};
    bool walkFinds = true;   // the walk finds the first frame
    int walkBitrate = 0;     // what the walk's quick read gives, where that is exact
    bool quietStart = false; // the sound's first half is silence, so a VBR stream's bytes run unevenly
};

// Junk as a download tool leaves it: text and bytes with FF that start no frame.
std::string junk() {
    std::string j;
    for (int i = 0; i < 60; ++i)
        j += std::string("<html>junk\xFF\x00\x12", 13);
    return j;
}

// Junk whose bytes hold, by chance, a 32 kbit/s header and a second one at that frame's length, but no
// third: a broken download's leftovers.
std::string straySyncs() {
    std::string pair;
    for (int k = 0; k < 2; ++k) {
        std::string f(104, '\x55');
        f.replace(0, 4, "\xFF\xFB\x10\x00", 4);
        pair += f;
    }
    return junk() + pair + junk();
}

std::string lyrics3AndId3v1() {
    const std::string body = "LYRICSBEGIN" + std::string("IND00002") + "11" + "LYR00011" + "Hello world";
    char size[7];
    std::snprintf(size, sizeof size, "%06zu", body.size());
    return body + size + "LYRICS200" + "TAG" + std::string(125, ' ');
}

class TrueLengths : public testing::TestWithParam<LengthCase> {};

// The dialog's count plays as long as the decoder does, within 1%; so does the walk's quick read where
// the file has a VBR header or one bitrate; a stream of one rate gives that rate.
TEST_P(TrueLengths, MatchTheDecoder) {
    const LengthCase& c = GetParam();
    test::TempDir dir;
    const std::string path = dir.file("song.mp3");
    if (c.lame.empty()) {
        spit(path, c.make());
    } else {
        mp3::writeWav(dir.file("in.wav"), 6.2, 44100, 2);
        if (c.quietStart) {
            std::string wav = slurp(dir.file("in.wav"));
            const std::size_t data = 44;
            std::fill(wav.begin() + data, wav.begin() + data + (wav.size() - data) / 2, '\0');
            spit(dir.file("in.wav"), wav);
        }
        std::vector<std::string> args{"lame", "--quiet", "--nohist"};
        args.insert(args.end(), c.lame.begin(), c.lame.end());
        args.push_back(dir.file("in.wav"));
        args.push_back(path);
        mp3::runOk(args);
    }
    const std::string made = slurp(path);
    // The decoder plays stray syncs as frames of their own: the song is what it plays without them.
    const mp3::Decoded clean = c.around == Around::StraySyncsBefore ? mp3::mpg123(path) : mp3::Decoded{};
    switch (c.around) {
    case Around::Nothing:
        break;
    case Around::JunkBefore:
        spit(path, junk() + made);
        break;
    case Around::TagAndJunkBefore:
        spit(path, mp3::tag(3, 0, mp3::frame(3, "TIT2", mp3::text(0, "T")), 500) + junk() + made);
        break;
    case Around::Ape:
        mp3::runOk({"/usr/bin/python3", "-c",
                    "import sys\nfrom mutagen.apev2 import APEv2\nt = APEv2()\nt['Title'] = 'A title'\n"
                    "t['Lyrics'] = 'la ' * 400\nt.save(sys.argv[1])",
                    path});
        ASSERT_GT(slurp(path).size(), made.size() + 1000);
        break;
    case Around::Lyrics3AndId3v1:
        spit(path, made + lyrics3AndId3v1());
        break;
    case Around::LastFrameCut:
        spit(path, made.substr(0, made.size() - 100));
        break;
    case Around::CutInHalf:
        spit(path, made.substr(0, made.size() / 2));
        break;
    case Around::ZerosAfter:
        spit(path, made + std::string(3000, '\0'));
        break;
    case Around::StraySyncsBefore:
        spit(path, straySyncs() + made);
        break;
    }

    const mp3::Decoded decoded = clean.seconds > 0 ? clean : mp3::mpg123(path);
    ASSERT_GT(decoded.seconds, 0);
    const AudioInfo counted = measureAudio(path, 1);
    EXPECT_TRUE(counted.fromFrames);
    EXPECT_NEAR(counted.seconds, decoded.seconds, decoded.seconds / 100);
    if (c.bitrate > 0) {
        EXPECT_EQ(counted.bitrate, c.bitrate);
    }
    const AudioInfo quick = detectAudio(path, 1);
    EXPECT_EQ(quick.fromFrames, c.walkFinds);
    if (c.walkExact) {
        EXPECT_NEAR(quick.seconds, decoded.seconds, decoded.seconds / 100);
    }
    if (c.walkBitrate > 0) {
        EXPECT_EQ(quick.bitrate, c.walkBitrate);
    }
    // The walk reads through its own descriptor, handing over the end of the file it has read for the
    // ID3v1 tag, and gets the same.
    const std::string now = slurp(path);
    for (const std::size_t given : {std::size_t{0}, std::size_t{128}, FileBytes::kTail}) {
        const int fd = ::open(path.c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        FileBytes bytes(fd, static_cast<long long>(now.size()),
                        std::string_view(now).substr(now.size() - given));
        const AudioInfo walked = probeAudio(bytes, 1);
        ::close(fd);
        EXPECT_EQ(walked.seconds, quick.seconds) << given;
        EXPECT_EQ(walked.bitrate, quick.bitrate) << given;
    }
}

// A stream of hand-made frames, `count` of `length` bytes with header `h`, which mpg123 plays as silence.
std::function<std::string()> handMade(std::string h, std::size_t length, int count) {
    return [h, length, count] { return mp3::frames(h, length, count); };
}

INSTANTIATE_TEST_SUITE_P(
    Table, TrueLengths,
    testing::Values(
        LengthCase{"Cbr128", {"-b", "128"}, Around::Nothing, true, 128},
        LengthCase{"Cbr320", {"-b", "320"}, Around::Nothing, true, 320},
        LengthCase{"Cbr128WithoutInfo", {"-b", "128", "-t"}, Around::Nothing, true, 128},
        LengthCase{"VbrV2", {"-V", "2"}}, LengthCase{"VbrV6Mono", {"-V", "6", "-m", "m"}},
        LengthCase{"Abr160", {"--abr", "160"}},
        // Without the Xing header only a count of the frames finds the length.
        LengthCase{"VbrV2WithoutHeader", {"-V", "2", "-t"}, Around::Nothing, false},
        LengthCase{"VbrV0WithoutHeader", {"-V", "0", "-t"}, Around::Nothing, false},
        LengthCase{"Abr128WithoutHeader", {"--abr", "128", "-t"}, Around::Nothing, false},
        LengthCase{"Mpeg2At22050", {"-b", "64", "--resample", "22.05"}, Around::Nothing, true, 64},
        LengthCase{"Mpeg2VbrWithoutHeader", {"-V", "4", "--resample", "22.05", "-t"}, Around::Nothing, false},
        LengthCase{"Mpeg25At8000", {"-b", "8", "--resample", "8"}, Around::Nothing, true, 8},
        LengthCase{"Mpeg25Vbr", {"-V", "5", "--resample", "11.025"}},
        // The walk finds a free-format stream too, and its bitrate from the spacing of its frames.
        LengthCase{
            "FreeFormat400", {"--freeformat", "-b", "400", "-t"}, Around::Nothing, true, 400, {}, true, 400},
        LengthCase{
            "FreeFormatWithInfo", {"--freeformat", "-b", "320"}, Around::Nothing, true, 320, {}, true, 320},
        LengthCase{"JunkBeforeTheFirstFrame", {"-b", "192", "-t"}, Around::JunkBefore, true, 192},
        LengthCase{"TagAndJunkBefore", {"-V", "3", "-t"}, Around::TagAndJunkBefore, false},
        LengthCase{"ApeAtTheEnd", {"-b", "96", "-t"}, Around::Ape, true, 96},
        LengthCase{"ApeAfterVbr", {"-V", "4", "-t"}, Around::Ape, false},
        LengthCase{"Lyrics3AndId3v1", {"-b", "128", "-t"}, Around::Lyrics3AndId3v1, true, 128},
        LengthCase{"LastFrameCut", {"-b", "128", "-t"}, Around::LastFrameCut, true, 128},
        LengthCase{"VbrLastFrameCut", {"-V", "2", "-t"}, Around::LastFrameCut, false},
        // The header names twice the bytes the file holds: the decoder plays what is there.
        LengthCase{"VbrCutInHalf", {"-V", "2"}, Around::CutInHalf},
        // Half the bytes of a song that starts quiet hold far more than half its time: the header's
        // table of contents says how much.
        LengthCase{"VbrQuietStartCutInHalf", {"-V", "2"}, Around::CutInHalf, true, 0, {}, true, 0, true},
        // An Info header's bitrate stands for the stream, cut short or with zeros after it.
        LengthCase{"Cbr128CutInHalf", {"-b", "128"}, Around::CutInHalf, true, 128, {}, true, 128},
        LengthCase{"Cbr128ZerosAfter", {"-b", "128"}, Around::ZerosAfter, true, 128, {}, true, 128},
        // lame -p writes the Xing header where it would stand without the checksum.
        LengthCase{"VbrWithChecksum", {"-p", "-V", "4"}},
        LengthCase{"Cbr128WithChecksum", {"-p", "-b", "128"}, Around::Nothing, true, 128, {}, true, 128},
        LengthCase{"StraySyncsBefore", {"-b", "128"}, Around::StraySyncsBefore, true, 128, {}, true, 128},
        LengthCase{"StraySyncsBeforeVbr", {"-V", "2"}, Around::StraySyncsBefore},
        LengthCase{"Layer2", {}, Around::Nothing, true, 128, handMade("\xFF\xFD\x80\x00", 417, 300)},
        LengthCase{"Layer2Mpeg2", {}, Around::Nothing, true, 64, handMade("\xFF\xF5\x80\x00", 417, 200)},
        LengthCase{"Layer1", {}, Around::Nothing, true, 288, handMade("\xFF\xFF\x90\x00", 312, 300)},
        LengthCase{
            "Layer2WithJunk", {}, Around::JunkBefore, true, 128, handMade("\xFF\xFD\x80\x00", 417, 300)}),
    CaseName());

// A collection of CBR and VBR songs with their headers, as the walk reads them, totals within 1% of what
// the decoder plays.
TEST(TrueLengths, WalkTotalMatchesTheDecoder) {
    test::TempDir dir;
    mp3::writeWav(dir.file("in.wav"), 4.1, 44100, 2);
    const std::vector<std::vector<std::string>> songs{
        {"-b", "128"},    {"-V", "2"}, {"-b", "64", "--resample", "22.05"},
        {"--abr", "200"}, {"-V", "7"}, {"-b", "320", "-t"}};
    double ours = 0, theirs = 0;
    int n = 0;
    for (const auto& options : songs) {
        const std::string path = dir.file("s" + std::to_string(n++) + ".mp3");
        std::vector<std::string> args{"lame", "--quiet", "--nohist"};
        args.insert(args.end(), options.begin(), options.end());
        args.push_back(dir.file("in.wav"));
        args.push_back(path);
        mp3::runOk(args);
        ours += detectAudio(path, 128).seconds;
        theirs += mp3::mpg123(path).seconds;
    }
    EXPECT_NEAR(ours, theirs, theirs / 100);
}

// Frames flagged as padded that are not, as shine writes them at 32 kHz, are read by the spacing of their
// headers, as ffmpeg plays them.
TEST(TrueLengths, PaddingBitThatLies) {
    test::TempDir dir;
    const std::string path = dir.file("song.mp3");
    spit(path, mp3::frames("\xFF\xFB\x7A\x04", 432, 200)); // 96 kbit/s at 32 kHz, padding bit set
    for (const AudioInfo& info : {measureAudio(path, 1), detectAudio(path, 1)}) {
        EXPECT_TRUE(info.fromFrames);
        EXPECT_EQ(info.bitrate, 96);
        EXPECT_NEAR(info.seconds, 200 * 1152 / 32000.0, 1e-9);
    }
}

// A file without any frame keeps the guess from the default bitrate, in both reads.
TEST(TrueLengths, NoFrameUsesTheDefaultBitrate) {
    test::TempDir dir;
    const std::string path = dir.file("song.mp3");
    spit(path, std::string(16000, 'x'));
    for (const AudioInfo& info : {measureAudio(path, 64), detectAudio(path, 64)}) {
        EXPECT_FALSE(info.fromFrames);
        EXPECT_EQ(info.bitrate, 64);
        EXPECT_DOUBLE_EQ(info.seconds, 16000 * 8 / 1000.0 / 64);
    }
}

} // namespace
