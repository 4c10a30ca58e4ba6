// Files made by the real encoder and tagger, read by this program and by independent readers: mpg123
// decodes every frame, TagLib reads the headers and the ID3v2 tag.

#include "CaseName.h"
#include "Form1.h"
#include "Mp3Tools.h"
#include "TempDir.h"
#include "metadata/Bitrate.h"
#include "metadata/Id3v2.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/mpegheader.h>
#include <taglib/mpegproperties.h>
#include <taglib/tstring.h>

using namespace tunedeck;
namespace mp3 = tunedeck::test::mp3;

namespace {

using tunedeck::test::CaseName;

struct LameCase {
    const char* name;
    std::vector<std::string> options;
    double seconds; // of sound fed to the encoder
    int channels = 2;
};

class LameFiles : public testing::TestWithParam<LameCase> {};

// The bitrate and true length of what lame makes agree with what mpg123 decodes and TagLib reads: the
// length to the second as the dialog shows it, the bitrate to the kilobit it was made at.
TEST_P(LameFiles, AgreeWithTheDecoder) {
    test::TempDir dir;
    const std::string wav = dir.file("in.wav");
    const std::string path = dir.file("out.mp3");
    mp3::writeWav(wav, GetParam().seconds, 44100, GetParam().channels);
    std::vector<std::string> args{"lame", "--quiet", "--nohist"};
    args.insert(args.end(), GetParam().options.begin(), GetParam().options.end());
    args.push_back(wav);
    args.push_back(path);
    mp3::runOk(args);

    const mp3::Decoded decoded = mp3::mpg123(path);
    ASSERT_GT(decoded.frames, 0);
    const AudioInfo info = detectAudio(path, 1);
    EXPECT_TRUE(info.fromFrames);
    EXPECT_EQ(Form1::getTime(info.seconds), Form1::getTime(decoded.seconds));
    // Within one frame of the decoder's count, however the length was found.
    EXPECT_NEAR(info.seconds, decoded.seconds, 1152.0 / decoded.sampleRate);

    // A CBR file has the bitrate it was made at; for VBR, TagLib averages over the bytes the Xing header
    // counts, which take in the header's own frame, so it may lie that frame's share higher.
    const auto& options = GetParam().options;
    const auto b = std::find(options.begin(), options.end(), "-b");
    if (b != options.end()) {
        EXPECT_EQ(info.bitrate, std::stoi(*(b + 1)));
    } else {
        TagLib::MPEG::File file(path.c_str());
        ASSERT_TRUE(file.isValid());
        const int theirs = file.audioProperties()->bitrate();
        const TagLib::MPEG::Header first(&file, file.firstFrameOffset());
        const double share = first.frameLength() * 8 / 1000.0 / decoded.seconds;
        EXPECT_LE(info.bitrate, theirs + 1);
        EXPECT_GE(info.bitrate, theirs - 1 - share);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, LameFiles,
    testing::Values(LameCase{"Cbr32", {"-b", "32"}, 6.2}, LameCase{"Cbr64", {"-b", "64"}, 6.2},
                    LameCase{"Cbr128", {"-b", "128"}, 6.2}, LameCase{"Cbr192", {"-b", "192"}, 3.1},
                    LameCase{"Cbr256", {"-b", "256"}, 3.1}, LameCase{"Cbr320", {"-b", "320"}, 6.2},
                    // Without the Info frame the length comes from the bytes.
                    LameCase{"Cbr160WithoutInfo", {"-b", "160", "-t"}, 6.2},
                    LameCase{"Cbr112WithoutInfo", {"-b", "112", "-t"}, 3.1},
                    LameCase{"VbrV2", {"-V", "2"}, 6.2}, LameCase{"VbrV0", {"-V", "0"}, 3.1},
                    LameCase{"VbrV6Mono", {"-V", "6", "-m", "m"}, 6.2, 1},
                    LameCase{"Mono96", {"-b", "96", "-m", "m"}, 6.2, 1},
                    LameCase{"WithCrc", {"-b", "192", "-p"}, 3.1},
                    LameCase{"At48000", {"-b", "256", "--resample", "48"}, 3.1},
                    LameCase{"At32000", {"-b", "128", "--resample", "32"}, 6.2},
                    LameCase{"Mpeg2At22050", {"-b", "64", "--resample", "22.05"}, 6.2},
                    LameCase{"Mpeg2At24000", {"-b", "160", "--resample", "24"}, 3.1},
                    LameCase{"Mpeg2At16000WithoutInfo", {"-b", "8", "-t", "--resample", "16"}, 6.2},
                    LameCase{"Mpeg2Vbr", {"-V", "4", "--resample", "22.05"}, 6.2},
                    LameCase{"Mpeg25At11025", {"-b", "32", "--resample", "11.025"}, 6.2},
                    LameCase{"Mpeg25At8000", {"-b", "8", "--resample", "8"}, 6.2},
                    LameCase{"Mpeg25Vbr", {"-V", "5", "--resample", "12"}, 6.2},
                    // Tags before and after the audio are not audio.
                    LameCase{"Id3v1Tag", {"-b", "128", "-t", "--id3v1-only", "--tt", "Title"}, 6.2},
                    LameCase{"Id3v2Tag", {"-V", "2", "--id3v2-only", "--ta", "Artist"}, 6.2},
                    // Padding past the 64 KiB the search looks through is part of the tag it skips.
                    LameCase{"Id3v2PaddedPast64KiB",
                             {"-b", "192", "-t", "--id3v2-only", "--tt", "T", "--pad-id3v2-size", "70000"},
                             3.1},
                    LameCase{"BothTags", {"-V", "2", "--add-id3v2", "--tt", "Title", "--ta", "Artist"}, 3.1}),
    CaseName());

struct TagCase {
    const char* name;
    int version;
    int encoding;
    std::vector<std::string> frames;
    Id3v2Tag expected;
};

class MutagenTags : public testing::TestWithParam<TagCase> {};

TagLib::String fromUtf8(const std::string& s) {
    return TagLib::String(s, TagLib::String::UTF8);
}

// TagLib finds an ID3v2 tag in the file and reads its title, artist and album as `read` holds them; `more`
// compares the rest.
void expectTagLibReads(const std::string& path, const Id3v2Tag& read,
                       const std::function<void(const TagLib::ID3v2::Tag&)>& more) {
    TagLib::MPEG::File file(path.c_str());
    ASSERT_TRUE(file.hasID3v2Tag());
    const TagLib::ID3v2::Tag& theirs = *file.ID3v2Tag();
    EXPECT_EQ(fromUtf8(read.title), theirs.title());
    EXPECT_EQ(fromUtf8(read.artist), theirs.artist());
    EXPECT_EQ(fromUtf8(read.album), theirs.album());
    more(theirs);
}

// What mutagen writes, in each version and text encoding, reads as it does with TagLib, and the genre
// resolves against the genre table.
TEST_P(MutagenTags, ReadAsTagLibReadsThem) {
    test::TempDir dir;
    const std::string wav = dir.file("in.wav");
    const std::string path = dir.file("out.mp3");
    mp3::writeWav(wav, 1.0, 44100, 1);
    mp3::runOk({"lame", "--quiet", "--nohist", "-b", "64", "-m", "m", wav, path});
    mp3::mutagenTag(path, GetParam().version, GetParam().encoding, GetParam().frames);

    Id3v2Tag read;
    ASSERT_TRUE(readId3v2(path, read));
    const Id3v2Tag& want = GetParam().expected;
    EXPECT_EQ(read.title, want.title);
    EXPECT_EQ(read.artist, want.artist);
    EXPECT_EQ(read.album, want.album);
    EXPECT_EQ(read.year, want.year);
    EXPECT_EQ(read.comment, want.comment);
    EXPECT_EQ(read.track, want.track);
    EXPECT_EQ(read.genre, want.genre);
    EXPECT_EQ(read.genreName, want.genreName);

    ASSERT_NO_FATAL_FAILURE(expectTagLibReads(path, read, [&](const TagLib::ID3v2::Tag& theirs) {
        EXPECT_EQ(fromUtf8(read.comment), theirs.comment());
        EXPECT_EQ(static_cast<unsigned>(read.track), theirs.track());
        // TagLib knows the longer genre list; where the table names the genre, both give its name.
        if (read.genre >= 0 || !read.genreName.empty()) {
            EXPECT_EQ(fromUtf8(read.genreName).upper(), theirs.genre().upper());
        }
    }));

    // And the audio behind the tag is still found.
    EXPECT_EQ(detectBitrate(path, 1), 64);
}

Id3v2Tag expect(std::string title, std::string artist, std::string album, int genre, std::string genreName,
                std::string year = "", std::string comment = "", int track = 0) {
    Id3v2Tag t;
    t.title = std::move(title);
    t.artist = std::move(artist);
    t.album = std::move(album);
    t.genre = genre;
    t.genreName = std::move(genreName);
    t.year = std::move(year);
    t.comment = std::move(comment);
    t.track = track;
    return t;
}

const std::vector<std::string> kFull{"TIT2=Jóga",     "TPE1=Björk", "TALB=Homogenic", "TCON=(17)",
                                     "COMM=Une note", "TRCK=3/10",  "TYER=1997"};
const std::vector<std::string> kFull24{"TIT2=Jóga",     "TPE1=Björk", "TALB=Homogenic", "TCON=17",
                                       "COMM=Une note", "TRCK=3/10",  "TDRC=1997-09-22"};

INSTANTIATE_TEST_SUITE_P(
    Table, MutagenTags,
    testing::Values(
        TagCase{"V23Latin1", 3, 0, kFull,
                expect("J\u00F3ga", "Bj\u00F6rk", "Homogenic", 17, "Rock", "1997", "Une note", 3)},
        TagCase{"V23Utf16", 3, 1, kFull,
                expect("J\u00F3ga", "Bj\u00F6rk", "Homogenic", 17, "Rock", "1997", "Une note", 3)},
        TagCase{"V24Latin1", 4, 0, kFull24,
                expect("J\u00F3ga", "Bj\u00F6rk", "Homogenic", 17, "Rock", "1997", "Une note", 3)},
        TagCase{"V24Utf16", 4, 1, kFull24,
                expect("J\u00F3ga", "Bj\u00F6rk", "Homogenic", 17, "Rock", "1997", "Une note", 3)},
        TagCase{"V24Utf16BE", 4, 2, kFull24,
                expect("J\u00F3ga", "Bj\u00F6rk", "Homogenic", 17, "Rock", "1997", "Une note", 3)},
        TagCase{"V24Utf8", 4, 3, kFull24,
                expect("J\u00F3ga", "Bj\u00F6rk", "Homogenic", 17, "Rock", "1997", "Une note", 3)},
        TagCase{"V24Utf8BeyondLatin1",
                4,
                3,
                {"TPE1=坂本龍一", "TALB=Ñ \u2013 \U0001F3B9", "TCON=Jazz"},
                expect("", "坂本龍一", "Ñ \u2013 \U0001F3B9", 8, "Jazz")},
        TagCase{
            "V24Utf16Surrogates", 4, 1, {"TPE1=\U0001F3B9 Keys"}, expect("", "\U0001F3B9 Keys", "", -1, "")},
        TagCase{"GenreNameOfTheTable", 3, 0, {"TCON=Classic Rock"}, expect("", "", "", 1, "Classic Rock")},
        TagCase{"GenreNameInOtherCase", 4, 3, {"TCON=FUNK"}, expect("", "", "", 5, "funk")},
        TagCase{"GenreNumberWithName", 3, 0, {"TCON=(32)Classical"}, expect("", "", "", 32, "Classical")},
        TagCase{"GenreOutsideTheTable", 4, 1, {"TCON=Electronica"}, expect("", "", "", -1, "Electronica")},
        TagCase{"GenreNumberOutsideTheTable", 3, 0, {"TCON=(200)"}, expect("", "", "", -1, "")}),
    CaseName());

} // namespace

namespace {

// What no tagger here writes, made by hand (2.2, unsynchronisation, extended headers, frame flags), reads
// as TagLib reads it. (TagLib takes 2.3's extended header size as counting itself, against the standard's
// "excludes itself", so that case stands with the other hand-made ones only.)
TEST(HandMadeTags, ReadAsTagLibReadsThem) {
    auto v3 = [](const std::string& id, const std::string& data, unsigned format = 0) {
        return mp3::frame(3, id, data, format);
    };
    auto v4 = [](const std::string& id, const std::string& data, unsigned format = 0) {
        return mp3::frame(4, id, data, format);
    };
    const std::string artist16 = mp3::text(1, mp3::utf16(u"\u00FFrik \u00D8st", false, true));
    const std::pair<const char*, std::string> cases[] = {
        {"V22", mp3::tag(2, 0,
                         mp3::frame(2, "TP1", artist16) + mp3::frame(2, "TAL", mp3::text(0, "Live")) +
                             mp3::frame(2, "TCO", mp3::text(0, "(8)")) +
                             mp3::frame(2, "TT2", mp3::text(0, "Blue")))},
        {"UnsynchronisedV23",
         mp3::tag(3, 0x80,
                  mp3::unsynchronise(v3("TPE1", artist16) + v3("TALB", mp3::text(0, "\xFF\xE0 Live")) +
                                     v3("TCON", mp3::text(0, "Jazz"))))},
        {"UnsynchronisedV24", mp3::tag(4, 0x80,
                                       mp3::frame(4, "TPE1", mp3::unsynchronise(artist16), 0x02) +
                                           v4("TALB", mp3::text(3, "Live")))},
        {"ExtendedHeaderV24", mp3::tag(4, 0x40,
                                       mp3::syncsafe(6) + std::string("\x01\x00", 2) + v4("TPE1", artist16) +
                                           v4("TCON", mp3::text(3, "Electronic")))},
        {"DataLengthIndicator",
         mp3::tag(4, 0,
                  v4("TPE1", mp3::syncsafe(static_cast<std::uint32_t>(artist16.size())) + artist16, 0x01))},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        test::TempDir dir;
        const std::string path = dir.file("song.mp3");
        test::writeFile(path, bytes + mp3::frames(std::string("\xFF\xFB\x90\x00", 4), 417, 5));
        Id3v2Tag read;
        ASSERT_TRUE(readId3v2(path, read));
        EXPECT_EQ(read.artist, "\u00FFrik \u00D8st");
        ASSERT_NO_FATAL_FAILURE(expectTagLibReads(path, read, [&](const TagLib::ID3v2::Tag& theirs) {
            EXPECT_EQ(fromUtf8(read.genreName), theirs.genre());
        }));
    }
}

} // namespace
