/*
 * Checks how ID3v2 tags are read, from single frames up to the rows of the song list. Hand-built
 * tags go into a temporary file in front of a few fake MPEG frames; readId3v2 reads the file and
 * the result is compared field by field with an expected tag. Genre texts and tag sizes are
 * checked directly on strings, without a file. The row tests put a tagged song into the music
 * folder and build its row both through addItem and through a folder scan, which must agree.
 */
#include "metadata/Id3v2.h"
#include "CaseName.h"
#include "LibraryFixture.h"
#include "Mp3Tools.h"
#include "metadata/FileBytes.h"

#include <gtest/gtest.h>
#include <tuple>

using namespace tunedeck;
namespace mp3 = tunedeck::test::mp3;

namespace {

using tunedeck::test::CaseName;

// Ties the compared fields into one tuple, so that a single EXPECT_EQ compares two tags. The tuple
// holds references into t, so t must outlive the comparison. A field left out of this list goes
// unchecked in the reading table.
auto fields(const Id3v2Tag& t) {
    return std::tie(t.title, t.artist, t.album, t.year, t.comment, t.track, t.genre, t.genreName);
}

// Fields that are not passed keep Id3v2Tag's defaults, so a case also fails when the reader fills
// in something the tag does not hold. Genre -1 means no number, the value parseGenre gives for a
// text outside the table.
Id3v2Tag named(std::string artist, std::string album = "", int genre = -1, std::string genreName = "") {
    Id3v2Tag t;
    t.artist = std::move(artist);
    t.album = std::move(album);
    t.genre = genre;
    t.genreName = std::move(genreName);
    return t;
}

Id3v2Tag commented(std::string comment) {
    Id3v2Tag t;
    t.comment = std::move(comment);
    return t;
}

// The length 4 is spelled out because the header ends in a zero byte, which would otherwise end
// the string after three bytes.
const std::string kAudio = mp3::frames(std::string("\xFF\xFB\x90\x00", 4), 417, 5);

// Puts encoding number 0 in front of the text, as the data of a text frame begins. That byte
// counts in sizes: "Quartet" becomes 8 bytes, hence the 8 in the data length indicator further
// down.
std::string latin1(const std::string& s) {
    return mp3::text(0, s);
}

// One tag and what the reader must make of it. The expected tag is compared only when hasTag is
// true, so the cases without a tag leave it empty.
struct ReadCase {
    const char* name;
    std::string bytes; // the tag; the audio follows
    // What readId3v2 must return. A readable header is enough for true: a tag whose one frame is
    // unusable, such as track 300/301, still counts as a tag, with its fields at their defaults.
    bool hasTag;
    Id3v2Tag expected;
};

class Id3v2Frames : public testing::TestWithParam<ReadCase> {};

// Frames the writers of each version put down are read, and what cannot be read is passed over.
TEST_P(Id3v2Frames, ReadsTheTag) {
    test::TempDir dir;
    const std::string path = dir.file("song.mp3");
    test::writeFile(path, GetParam().bytes + kAudio);
    Id3v2Tag tag;
    // Asserted before the fields are looked at: with a wrong answer here, a comparison of the
    // fields would only add noise.
    ASSERT_EQ(readId3v2(path, tag), GetParam().hasTag);
    if (GetParam().hasTag) {
        EXPECT_EQ(fields(tag), fields(GetParam().expected));
    }
}

// The format bits differ between versions: a group byte is marked by 0x20 here but by 0x40 in 2.4.
// A bit copied from a v3 case into a v4 case would test something else.
std::string v3(const std::string& id, const std::string& data, unsigned format = 0) {
    return mp3::frame(3, id, data, format);
}
// Sizes in 2.4 frames are syncsafe, seven bits to a byte. The plain-size case therefore puts v3
// frames into a 2.4 tag: 200 letters and the encoding byte make 201, the size byte C9, whose high
// bit a syncsafe size cannot have set.
std::string v4(const std::string& id, const std::string& data, unsigned format = 0) {
    return mp3::frame(4, id, data, format);
}

// A full 2.3 tag, and the same frames in 2.2's short form.
const std::string kFrames23 = v3("TIT2", latin1("Blue")) + v3("TPE1", latin1("Quartet")) +
                              v3("TALB", latin1("Live")) + v3("TYER", latin1("1999")) +
                              v3("TRCK", latin1("3/12")) + v3("TCON", latin1("(8)")) +
                              v3("COMM", std::string("\0eng\0first take", 15));
// The one result expected of all three versions, although their frames differ: the year is 1999
// from "1999" and from "1999-05-01", the track 3 from "3/12" and from "3", and the genre Jazz from
// "(8)", "8" and the name.
Id3v2Tag full() {
    Id3v2Tag t = named("Quartet", "Live", 8, "Jazz");
    t.title = "Blue";
    t.year = "1999";
    t.track = 3;
    t.comment = "first take";
    return t;
}

// Texts with zero bytes inside carry their length, or they would stop at the first zero. The
// comment data counts 1 byte for the encoding, 3 for the language, 1 for the end of the empty
// description and 10 for "first take": 15. A change of the text needs a change of the number. In
// the extended headers, 6 means six bytes after the size in 2.3, but in 2.4 the four size bytes
// and the two after them.
INSTANTIATE_TEST_SUITE_P(
    Table, Id3v2Frames,
    testing::Values(
        ReadCase{"V23", mp3::tag(3, 0, kFrames23, 100), true, full()},
        ReadCase{"V22",
                 mp3::tag(2, 0,
                          mp3::frame(2, "TT2", latin1("Blue")) + mp3::frame(2, "TP1", latin1("Quartet")) +
                              mp3::frame(2, "TAL", latin1("Live")) + mp3::frame(2, "TYE", latin1("1999")) +
                              mp3::frame(2, "TRK", latin1("3")) + mp3::frame(2, "TCO", latin1("Jazz")) +
                              mp3::frame(2, "COM", std::string("\0eng\0first take", 15))),
                 true, full()},
        ReadCase{"V24",
                 mp3::tag(4, 0,
                          v4("TIT2", latin1("Blue")) + v4("TPE1", latin1("Quartet")) +
                              v4("TALB", latin1("Live")) + v4("TDRC", latin1("1999-05-01")) +
                              v4("TRCK", latin1("3")) + v4("TCON", latin1("8")) +
                              v4("COMM", std::string("\0eng\0first take", 15))),
                 true, full()},
        // Text encodings: UTF-16 with either byte order mark, UTF-16BE, UTF-8.
        ReadCase{"Utf16LittleEndian",
                 mp3::tag(3, 0, v3("TPE1", mp3::text(1, mp3::utf16(u"Bj\u00F6rk", false, true)))), true,
                 named("Bj\u00F6rk")},
        ReadCase{"Utf16BigEndian",
                 mp3::tag(3, 0, v3("TPE1", mp3::text(1, mp3::utf16(u"Bj\u00F6rk", true, true)))), true,
                 named("Bj\u00F6rk")},
        ReadCase{"Utf16WithoutMark",
                 mp3::tag(3, 0, v3("TPE1", mp3::text(1, mp3::utf16(u"Bj\u00F6rk", false, false)))), true,
                 named("Bj\u00F6rk")},
        ReadCase{"Utf16Be",
                 mp3::tag(4, 0, v4("TPE1", mp3::text(2, mp3::utf16(u"\u65E5\u672C", true, false)))), true,
                 named("\u65E5\u672C")},
        ReadCase{"Utf8", mp3::tag(4, 0, v4("TPE1", mp3::text(3, "\u65E5\u672C"))), true,
                 named("\u65E5\u672C")},
        ReadCase{"Utf8ThatIsNot", mp3::tag(4, 0, v4("TPE1", mp3::text(3, "Caf\xE9"))), true,
                 named("Caf\u00E9")},
        ReadCase{"Latin1IsWindows1252", mp3::tag(3, 0, v3("TPE1", latin1("\x93Hi\x94 \xE9"))), true,
                 named("\u201CHi\u201D \u00E9")},
        // 2.4 texts may hold several values; the first is the one shown.
        ReadCase{"SeveralValues", mp3::tag(4, 0, v4("TPE1", mp3::text(3, std::string("One\0Two", 7)))), true,
                 named("One")},
        ReadCase{
            "TerminatedText",
            mp3::tag(3, 0, v3("TPE1", mp3::text(1, mp3::utf16(u"Ab", false, true) + std::string(2, '\0')))),
            true, named("Ab")},
        // Unsynchronisation of the whole tag (2.2, 2.3) or of single frames (2.4); UTF-16's mark holds FF FE.
        ReadCase{
            "UnsynchronisedV23",
            mp3::tag(3, 0x80,
                     mp3::unsynchronise(v3("TPE1", mp3::text(1, mp3::utf16(u"\u00FF\u00FF", false, true))) +
                                        v3("TALB", latin1("\xFF\xE0\xFF")))),
            true, named("\u00FF\u00FF", "\u00FF\u00E0\u00FF")},
        ReadCase{"UnsynchronisedV22",
                 mp3::tag(2, 0x80,
                          mp3::unsynchronise(mp3::frame(2, "TP1",
                                                        mp3::text(1, mp3::utf16(u"\u00FFx", false, true))))),
                 true, named("\u00FFx")},
        ReadCase{
            "UnsynchronisedV24Frame",
            mp3::tag(4, 0x80,
                     mp3::frame(4, "TPE1",
                                mp3::unsynchronise(mp3::text(1, mp3::utf16(u"\u00FF", false, true))), 0x02)),
            true, named("\u00FF")},
        // Extended headers: 2.3 counts the bytes after its size, 2.4 the whole header.
        ReadCase{"ExtendedHeaderV23",
                 mp3::tag(3, 0x40, mp3::be(6, 4) + std::string(6, '\0') + v3("TPE1", latin1("Quartet"))),
                 true, named("Quartet")},
        ReadCase{
            "ExtendedHeaderV24",
            mp3::tag(4, 0x40, mp3::syncsafe(6) + std::string("\x01\x00", 2) + v4("TPE1", latin1("Quartet"))),
            true, named("Quartet")},
        // Frame flags: group byte, data length indicator; compressed and encrypted frames are passed over.
        ReadCase{"GroupedV23", mp3::tag(3, 0, v3("TPE1", "\x07" + latin1("Quartet"), 0x20)), true,
                 named("Quartet")},
        ReadCase{"GroupedWithLengthV24",
                 mp3::tag(4, 0, v4("TPE1", "\x07" + mp3::syncsafe(8) + latin1("Quartet"), 0x41)), true,
                 named("Quartet")},
        ReadCase{
            "CompressedSkipped",
            mp3::tag(3, 0, v3("TPE1", mp3::be(8, 4) + "\x78\x9C garbage", 0x80) + v3("TALB", latin1("Live"))),
            true, named("", "Live")},
        ReadCase{"EncryptedSkipped",
                 mp3::tag(4, 0, v4("TPE1", "\x01secret", 0x04) + v4("TALB", latin1("Live"))), true,
                 named("", "Live")},
        // Some writers put plain sizes into 2.4 frames; a size byte over 127 shows it.
        ReadCase{"PlainSizeInV24",
                 mp3::tag(4, 0, v3("TPE1", latin1(std::string(200, 'a'))) + v3("TALB", latin1("Live"))), true,
                 named(std::string(200, 'a'), "Live")},
        // A described comment is the tagger's; the one without a description is the user's.
        ReadCase{"CommentWithoutDescriptionPreferred",
                 mp3::tag(3, 0,
                          v3("COMM", std::string("\0eng iTunNORM\0 0000 0001", 24)) +
                              v3("COMM", std::string("\0eng\0mine", 9)) +
                              v3("COMM", std::string("\0eng\0later", 10))),
                 true, commented("mine")},
        ReadCase{"UnknownAndEmptyFramesPassedOver",
                 mp3::tag(3, 0,
                          v3("TXXX", latin1("x")) + v3("TPE1", "") + v3("APIC", std::string(5000, '\x01')) +
                              v3("TPE1", latin1("Quartet"))),
                 true, named("Quartet")},
        ReadCase{"FirstFrameOfAKindCounts",
                 mp3::tag(3, 0, v3("TPE1", latin1("First")) + v3("TPE1", latin1("Second"))), true,
                 named("First")},
        ReadCase{"TrackOutsideAByte", mp3::tag(3, 0, v3("TRCK", latin1("300/301"))), true, Id3v2Tag{}},
        ReadCase{"UnknownEncoding", mp3::tag(3, 0, v3("TPE1", mp3::text(7, "Quartet"))), true, Id3v2Tag{}},
        // Broken input: what comes before the break is kept, or there is no tag.
        ReadCase{"SizePastTheEnd", std::string("ID3\x03\x00\x00\x7F\x7F\x7F\x7F", 10), false, {}},
        ReadCase{"FrameLargerThanTheTag",
                 mp3::tag(3, 0,
                          v3("TPE1", latin1("Quartet")) + "TALB" + mp3::be(5000, 4) + std::string(2, '\0') +
                              latin1("Live")),
                 true, named("Quartet")},
        ReadCase{"ZeroSizeFrame", mp3::tag(3, 0, "TPE1" + std::string(6, '\0') + v3("TALB", latin1("Live"))),
                 true, named("", "Live")},
        ReadCase{"GarbageAfterAFrame", mp3::tag(3, 0, v3("TPE1", latin1("Quartet")) + "\x01\x02garbage!!"),
                 true, named("Quartet")},
        ReadCase{"ExtendedHeaderLargerThanTheTag",
                 mp3::tag(3, 0x40, mp3::be(5000, 4) + v3("TPE1", latin1("Q"))), true, Id3v2Tag{}},
        ReadCase{"SizeNotSyncsafe",
                 std::string("ID3\x03\x00\x00\x00\x00\x01\x80", 10) + std::string(200, '\0'),
                 false,
                 {}},
        ReadCase{"CompressedV22", mp3::tag(2, 0x40, mp3::frame(2, "TP1", latin1("Q"))), false, {}},
        ReadCase{"UnknownVersion", mp3::tag(5, 0, v4("TPE1", latin1("Q"))), false, {}},
        ReadCase{"NoTag", "", false, {}},
        ReadCase{"HeaderCutShort", std::string("ID3\x03\x00\x00\x00", 7), false, {}}),
    CaseName());

// A genre text with the number and name it must give. Number -1 goes with a name outside the
// table, or with an empty name when nothing is known.
struct GenreCase {
    const char* text;
    int number;
    const char* name;
};

class GenreTexts : public testing::TestWithParam<GenreCase> {};

// A genre frame's number or name resolves against the genre table; any other name stands as it is.
TEST_P(GenreTexts, ResolveAgainstTheTable) {
    // Both start with values no failing case expects: 0 is a real genre, Blues, and "before" is no
    // genre at all. If parseGenre left one of them untouched for an unknown text, the test would
    // show it.
    int number = 0;
    std::string name = "before";
    parseGenre(GetParam().text, number, name);
    EXPECT_EQ(number, GetParam().number);
    EXPECT_EQ(name, GetParam().name);
}

// The name comes back in the table's spelling, so "Funk" gives "funk". A known number beats the
// text after it, but "(200)Electronica" falls back to the text. A doubled bracket stands for a
// literal one, which leaves "(Rock))". "255" is taken as a number without a name and gives
// nothing, while "1234" stays as a name, and so does "(17" for want of its closing bracket.
INSTANTIATE_TEST_SUITE_P(
    Table, GenreTexts,
    testing::Values(GenreCase{"(17)", 17, "Rock"}, GenreCase{"17", 17, "Rock"}, GenreCase{"Rock", 17, "Rock"},
                    GenreCase{"rOCK", 17, "Rock"}, GenreCase{"(17)Rock", 17, "Rock"},
                    GenreCase{"(5)", 5, "funk"}, GenreCase{"Funk", 5, "funk"}, GenreCase{"(0)", 0, "Blues"},
                    GenreCase{"43", 43, "Punk"}, GenreCase{"(17)(18)", 17, "Rock"},
                    GenreCase{"(200)", -1, ""}, GenreCase{"(192)", -1, ""}, GenreCase{"255", -1, ""},
                    GenreCase{"(200)Electronica", -1, "Electronica"},
                    GenreCase{"Electronica", -1, "Electronica"}, GenreCase{"((Rock))", -1, "(Rock))"},
                    GenreCase{"(RX)", -1, "Remix"}, GenreCase{"(CR)Rock", 17, "Rock"},
                    GenreCase{"(17", -1, "(17"}, GenreCase{"1234", -1, "1234"}, GenreCase{"", -1, ""}));

// --- Song rows --------------------------------------------------------------------------------------

struct RowCase {
    const char* name;
    // Goes into the settings: true prefers tags, false prefers folder names.
    bool useTag;
    // The song's folder below the music folder. It starts with a slash because it is appended to
    // the folder's path as it is; empty puts the song at the top.
    const char* category;
    std::string tag;    // an ID3v2 tag before the audio
    bool id3v1 = false; // an ID3v1 tag (artist "V1 Artist", album "V1 Album", genre Jazz) at the end
    // The expected texts of columns 1, 2 and 4 of the row, in that order.
    std::vector<std::string> levels; // Artist, Album, Category
};

// WithParamInterface adds just the parameter. TestWithParam would bring in a second testing::Test
// base beside the one of the fixture.
class Id3v2Rows : public test::LibraryFixture, public testing::WithParamInterface<RowCase> {};

// Artist and album say "V2" so that a failing row shows which tag it was filled from. The default
// "(32)" resolves to Classical, which matches neither the ID3v1 tag's genre nor the folder name,
// both Jazz.
std::string v2Tag(const std::string& genre = "(32)") {
    return mp3::tag(
        3, 0, v3("TPE1", latin1("V2 Artist")) + v3("TALB", latin1("V2 Album")) + v3("TCON", latin1(genre)),
        50);
}

// With tags preferred, a song without an ID3v1 tag takes artist, album and genre from its ID3v2 tag; an
// ID3v1 tag wins, and with folder names preferred the ID3v2 tag is never looked at.
TEST_P(Id3v2Rows, FillTheLevels) {
    const RowCase& c = GetParam();
    form.settings.useTag = c.useTag;
    const std::string path = form.settings.musicFilesDir + c.category + "/song.mp3";
    std::string bytes = c.tag + kAudio;
    // An ID3v1 block is found at the very end of a file, so it has to be appended after the audio.
    // Its last number, 8, is Jazz.
    if (c.id3v1)
        bytes += sample::id3v1Block({"T", "V1 Artist", "V1 Album", "", "", 0, 8});
    test::writeFile(path, bytes);
    // A row can come from adding one file or from scanning the folder. Both passes use the same
    // file and must fill the same levels.
    for (const bool scan : {false, true}) {
        // The view is shared by both passes. Without this the second would find two rows and fail
        // the count below.
        form.songview.clear();
        if (scan) {
            int n = 0;
            form.scanFolder("", 0, form.songview, ScanOptions{RowOptions::library(), false}, n);
        } else {
            form.addItem("song.mp3", c.category, form.songview, RowOptions::library(), 0, nullptr);
        }
        // Asserted because the next line takes the first row without checking that there is one.
        ASSERT_EQ(form.songview.count(), 1);
        const SongRow& row = *form.songview.rows()[0];
        EXPECT_EQ((std::vector<std::string>{row.subItem(1), row.subItem(2), row.subItem(4)}), c.levels)
            << (scan ? "scan" : "addItem");
    }
    // Even a broken tag must not bring up a message box.
    EXPECT_TRUE(platform.boxes.empty());
}

// The genre "(200)" has neither a known number nor a name, so its level shows "(unknown)" while
// artist and album still come from the tag. At the top folder with folder names preferred there is
// no name to take, and the three levels are unknown.
INSTANTIATE_TEST_SUITE_P(
    Table, Id3v2Rows,
    testing::Values(
        RowCase{"TagsPreferred",
                true,
                "/Jazz/Quartet/Live",
                v2Tag(),
                false,
                {"V2 Artist", "V2 Album", "Classical"}},
        RowCase{"TagsPreferredAtTheTop", true, "", v2Tag(), false, {"V2 Artist", "V2 Album", "Classical"}},
        RowCase{"GenreOutsideTheTable",
                true,
                "",
                v2Tag("Electronic"),
                false,
                {"V2 Artist", "V2 Album", "Electronic"}},
        RowCase{"GenreNumberWithoutName",
                true,
                "",
                v2Tag("(200)"),
                false,
                {"V2 Artist", "V2 Album", "(unknown)"}},
        RowCase{"Id3v1Wins", true, "", v2Tag(), true, {"V1 Artist", "V1 Album", "Jazz"}},
        RowCase{
            "FolderNamesPreferred", false, "/Jazz/Quartet/Live", v2Tag(), false, {"Quartet", "Live", "Jazz"}},
        RowCase{"FolderNamesPreferredAtTheTop",
                false,
                "",
                v2Tag(),
                false,
                {"(unknown)", "(unknown)", "(unknown)"}},
        // A tag naming none of the three leaves the folder names in charge, as no tag does.
        RowCase{"TitleOnly",
                true,
                "/Jazz/Quartet/Live",
                mp3::tag(3, 0, v3("TIT2", latin1("Blue"))),
                false,
                {"Quartet", "Live", "Jazz"}},
        RowCase{"BrokenTag",
                true,
                "/Jazz/Quartet/Live",
                std::string("ID3\x03\x00\x00\x7F\x7F\x7F\x7F", 10),
                false,
                {"Quartet", "Live", "Jazz"}}),
    CaseName());

// A tag larger than the first read, with a picture before the names, is still read to its names.
TEST(Id3v2, NamesAfterALargePicture) {
    test::TempDir dir;
    const std::string path = dir.file("song.mp3");
    // The picture comes first, so the names start some 300,000 bytes into the file. A reader that
    // looked at the beginning alone would report a tag without names.
    test::writeFile(path, mp3::tag(4, 0,
                                   v4("APIC", std::string(300000, '\x55')) + v4("TPE1", latin1("Quartet")) +
                                       v4("TALB", latin1("Live")),
                                   2000) +
                              kAudio);
    Id3v2Tag tag;
    ASSERT_TRUE(readId3v2(path, tag));
    EXPECT_EQ(tag.artist, "Quartet");
    EXPECT_EQ(tag.album, "Live");
}

// A tag's own size, with its footer, tells where the audio starts.
TEST(Id3v2, SizeOfTheTag) {
    // 10 bytes of header and 100 of padding. The footer flag in the next line adds 10 more. The
    // size comes from the header alone: mp3::tag sets the flag without appending a footer.
    EXPECT_EQ(id3v2Size(mp3::tag(3, 0, "", 100)), 110);
    EXPECT_EQ(id3v2Size(mp3::tag(4, 0x10, "", 100)), 120);
    EXPECT_EQ(id3v2Size(mp3::tag(3, 0x10, "", 100)), 110); // no footer before 2.4
    // A size byte of 80 has its high bit set, which a syncsafe size may not have. Like a text
    // shorter than the ten-byte header or one without "ID3", it gives 0, which callers read as no
    // tag.
    EXPECT_EQ(id3v2Size(std::string("ID3\x03\x00\x00\x00\x00\x00\x80", 10)), 0);
    EXPECT_EQ(id3v2Size("ID3"), 0);
    EXPECT_EQ(id3v2Size(std::string(10, '\0')), 0);
}

} // namespace
