#include "metadata/Id3Tag.h"
#include "CaseName.h"
#include "ChildProcess.h"
#include "FakePlatform.h"
#include "Mp3Maker.h"
#include "TagWrites.h"
#include "TempDir.h"
#include "platform/AppError.h"

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>

using namespace tunedeck;

namespace {

const std::string kMark = "---" + std::string(125, '\0');

auto fields(const TagInfo& t) {
    return std::tie(t.title, t.artist, t.album, t.year, t.comment, t.genre, t.track);
}

std::string pad(const std::string& bytes, std::size_t width) {
    std::string out = bytes.substr(0, width);
    out.resize(width, ' ');
    return out;
}

// A block as this program writes it: space-padded fields, an ID3v1.1 track when `track` is set.
std::string spaceBlock(const std::string& title, const std::string& artist, const std::string& album,
                       const std::string& year, const std::string& comment, int genre, int track = 0) {
    std::string block = "TAG" + pad(title, 30) + pad(artist, 30) + pad(album, 30) + pad(year, 4);
    if (track > 0)
        block += pad(comment, 28) + '\0' + static_cast<char>(track);
    else
        block += pad(comment, 30);
    return block + static_cast<char>(genre);
}

std::string repeat(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

using tunedeck::test::CaseName;

std::string audio(std::size_t bytes) {
    std::string out(bytes, '\0');
    for (std::size_t i = 0; i < bytes; ++i)
        out[i] = static_cast<char>(i * 7 + 1);
    return out;
}

std::string savingMessage(const std::string& path) {
    return "An error occured saving the ID3 Tag of '" + path +
           "'.  Please make sure this file exists and is not open (ie not playing).";
}

std::string removingMessage(const std::string& path) {
    return "An error occured removing the ID3 Tag from '" + path +
           "'.  Please make sure this file exists and is not open (ie not playing).";
}

void expectOneFailureBox(const test::FakePlatform& platform, const std::string& text) {
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text, text);
    EXPECT_EQ(platform.boxes[0].icon, MsgIcon::Exclamation);
    EXPECT_EQ(platform.boxes[0].buttons, MsgButtons::Ok);
    EXPECT_EQ(platform.boxes[0].title, "Tunedeck");
}

// --- Reading ---------------------------------------------------------------------------------------

struct PresenceCase {
    const char* name;
    std::string content;
    bool hasTag;
};

class TagPresence : public testing::TestWithParam<PresenceCase> {};

// A file has a tag when it is 128 bytes or longer and its last 128 begin with "tag" in any letter case;
// without one, the record is left as it was.
TEST_P(TagPresence, ReadsTheLast128Bytes) {
    test::TempDir dir;
    const std::string path = dir.file("song.mp3");
    test::writeFile(path, GetParam().content);
    TagInfo tag{"keep", "keep", "keep", "keep", "keep", 99, 9};
    EXPECT_EQ(readTag(path, tag), GetParam().hasTag);
    const std::string& content = GetParam().content;
    TagLevels levels;
    if (content.size() >= 128) {
        EXPECT_EQ(parseTagLevels(std::string_view(content).substr(content.size() - 128), levels),
                  GetParam().hasTag);
    }
    if (!GetParam().hasTag) {
        EXPECT_EQ(fields(tag), fields(TagInfo{"keep", "keep", "keep", "keep", "keep", 99, 9}));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, TagPresence,
    testing::Values(PresenceCase{"Empty", "", false},
                    PresenceCase{"Bytes127", "TAG" + std::string(124, 'x'), false},
                    PresenceCase{"Bytes128", "TAG" + std::string(125, 'x'), true},
                    PresenceCase{"LowerCase", audio(1000) + "tag" + std::string(125, ' '), true},
                    PresenceCase{"MixedCase", audio(1000) + "Tag" + std::string(125, ' '), true},
                    PresenceCase{"OddCase", audio(1000) + "tAg" + std::string(125, ' '), true},
                    PresenceCase{"OtherMarker", audio(1000) + "TAX" + std::string(125, ' '), false},
                    PresenceCase{"RemovalMark", audio(1000) + kMark, false},
                    PresenceCase{"OneByteLate", audio(1000) + spaceBlock("a", "", "", "", "", 1) + "x",
                                 false},
                    PresenceCase{"NoTag", audio(5000), false}),
    CaseName());

struct ReadCase {
    const char* name;
    std::string block;
    TagInfo expected;
};

class TagFields : public testing::TestWithParam<ReadCase> {};

// Each field is cut at its byte positions, ends at its first zero byte and loses its outer spaces.
TEST_P(TagFields, CutsTheBlock) {
    test::TempDir dir;
    const std::string path = dir.file("song.mp3");
    test::writeFile(path, audio(417) + GetParam().block);
    TagInfo tag;
    ASSERT_TRUE(readTag(path, tag));
    EXPECT_EQ(fields(tag), fields(GetParam().expected));
}

// A folder walk reads only the fields a row shows, and reads them exactly as the whole tag is read.
TEST_P(TagFields, RowFieldsReadAsTheWholeTag) {
    TagLevels levels;
    ASSERT_TRUE(parseTagLevels(GetParam().block, levels));
    const TagInfo& expected = GetParam().expected;
    EXPECT_EQ(std::tie(levels.artist, levels.album, levels.genre),
              std::tie(expected.artist, expected.album, expected.genre));
}

sample::Mp3Tag zeroPadded(const std::string& title, int track, int genre) {
    return {title, "Artist", "Album", "1999", "Comment", track, genre};
}

INSTANTIATE_TEST_SUITE_P(
    Table, TagFields,
    testing::Values(ReadCase{"SpacePadded",
                             spaceBlock("Title", "Artist", "Album", "1999", "Comment", 8),
                             {"Title", "Artist", "Album", "1999", "Comment", 8, 0}},
                    ReadCase{"ZeroPadded",
                             sample::id3v1Block(zeroPadded("Title", 0, 13)),
                             {"Title", "Artist", "Album", "1999", "Comment", 13, 0}},
                    ReadCase{"FullWidths",
                             spaceBlock(std::string(30, 'T'), std::string(30, 'A'), std::string(30, 'L'),
                                        "2024", std::string(30, 'C'), 0),
                             {std::string(30, 'T'), std::string(30, 'A'), std::string(30, 'L'), "2024",
                              std::string(30, 'C'), 0, 0}},
                    ReadCase{"OuterSpaces",
                             spaceBlock("  Two  words  ", " x", "", "  ", "   ", 1),
                             {"Two  words", "x", "", "", "", 1, 0}},
                    ReadCase{"ArtistOfZeroBytes",
                             sample::id3v1Block({"Title", "", "", "", "", 0, 12}),
                             {"Title", "", "", "", "", 12, 0}},
                    ReadCase{"TextAfterZeroDropped",
                             spaceBlock(std::string("Ab\0cd", 5), "", "", "", "", 2),
                             {"Ab", "", "", "", "", 2, 0}},
                    ReadCase{"Cp1252Text",
                             spaceBlock("Beyonc\xE9 \x96 Caf\xE9", "\x80\x81", "", "", "", 2),
                             {"Beyonc\u00E9 \u2013 Caf\u00E9", "\u20AC\u0081", "", "", "", 2, 0}},
                    // Valid UTF-8 with a multi-byte sequence is read as UTF-8, as Linux taggers write it.
                    ReadCase{
                        "Utf8Text",
                        spaceBlock("Bj\xC3\xB6rk \xE2\x80\x93 \xE6\x97\xA5", "Caf\xC3\xA9", "", "", "", 2),
                        {"Bj\u00F6rk \u2013 \u65E5", "Caf\u00E9", "", "", "", 2, 0}},
                    // A character cut by the field's end is dropped, not read as two others.
                    ReadCase{"Utf8CutByTheWidth",
                             spaceBlock(repeat("\xC3\xA9", 14) + "a\xE6", "", "", "", "", 2),
                             {repeat("\u00E9", 14) + "a", "", "", "", "", 2, 0}},
                    // One byte that is not UTF-8 makes the whole text Windows-1252.
                    ReadCase{"Utf8AndCp1252Mixed",
                             spaceBlock("Caf\xC3\xA9 \xE9", "", "", "", "", 2),
                             {"Caf\u00C3\u00A9 \u00E9", "", "", "", "", 2, 0}},
                    ReadCase{"Utf8CutInTheMiddle",
                             spaceBlock("\xC3\xA9\xE6\x97 x", "", "", "", "", 2),
                             {"\u00C3\u00A9\u00E6\u2014 x", "", "", "", "", 2, 0}},
                    ReadCase{"Genre255", spaceBlock("T", "", "", "", "", 255), {"T", "", "", "", "", 255, 0}},
                    ReadCase{"Track",
                             sample::id3v1Block(zeroPadded("Title", 7, 8)),
                             {"Title", "Artist", "Album", "1999", "Comment", 8, 7}},
                    ReadCase{"Track255WithFullComment",
                             spaceBlock("T", "", "", "", std::string(28, 'c'), 3, 255),
                             {"T", "", "", "", std::string(28, 'c'), 3, 255}},
                    ReadCase{"BothLastBytesZero",
                             sample::id3v1Block(zeroPadded("Title", 0, 8)),
                             {"Title", "Artist", "Album", "1999", "Comment", 8, 0}},
                    // A comment that fills all 30 bytes is no track number.
                    ReadCase{"CommentFillsThirty",
                             spaceBlock("T", "", "", "", std::string(28, 'c') + "\x01\x05", 3),
                             {"T", "", "", "", std::string(28, 'c') + "\x01\x05", 3, 0}}),
    CaseName());

// A file that cannot be opened or read is passed on as the file layer's failure.
TEST(ReadTag, UnreadableFileThrows) {
    test::TempDir dir;
    std::filesystem::create_directory(dir.file("folder.mp3"));
    const std::pair<std::string, int> cases[] = {{dir.file("missing.mp3"), ENOENT},
                                                 {dir.file("folder.mp3"), EISDIR}};
    for (const auto& [path, number] : cases) {
        TagInfo tag;
        try {
            readTag(path, tag);
            ADD_FAILURE() << path;
        } catch (const AppError& e) {
            EXPECT_EQ(e.number(), number) << path;
        }
    }
}

// A pipe named like a song reads as untagged at once, and writes refuse it.
TEST(ReadTag, PipeDoesNotWaitForAWriter) {
    test::TempDir dir;
    const std::string path = dir.file("pipe.mp3");
    ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
    const int status = test::inChild([&] {
        alarm(10);
        TagInfo tag;
        test::FakePlatform platform;
        return !readTag(path, tag) && !test::writeTagReported(platform, path, tag) &&
               !test::removeTagReported(platform, path) && platform.boxes.size() == 2;
    });
    EXPECT_EQ(status, 0);
}

// --- Writing and removing -----------------------------------------------------------------------------

// The life of a tag on a 1,000-byte file: appended once, then rewritten, marked removed and written
// again in the same 128 bytes; the audio is never touched.
TEST(WriteTag, AppendsOnceThenWritesInPlace) {
    test::TempDir dir;
    test::FakePlatform platform;
    const std::string path = dir.file("song.mp3");
    const std::string body = audio(1000);
    test::writeFile(path, body);

    ASSERT_TRUE(test::writeTagReported(platform, path, {"First", "Artist", "Album", "1999", "Note", 8, 0}));
    EXPECT_EQ(test::readFile(path), body + spaceBlock("First", "Artist", "Album", "1999", "Note", 8));

    ASSERT_TRUE(test::writeTagReported(platform, path, {"Second", "", "", "", "", 9, 4}));
    EXPECT_EQ(test::readFile(path), body + spaceBlock("Second", "", "", "", "", 9, 4));

    ASSERT_TRUE(test::removeTagReported(platform, path));
    EXPECT_EQ(test::readFile(path), body + kMark);
    TagInfo tag;
    EXPECT_FALSE(readTag(path, tag));

    ASSERT_TRUE(test::writeTagReported(platform, path, {"Third", "", "", "2001", "", 17, 0}));
    EXPECT_EQ(test::readFile(path), body + spaceBlock("Third", "", "", "2001", "", 17));
    ASSERT_TRUE(readTag(path, tag));
    EXPECT_EQ(fields(tag), fields(TagInfo{"Third", "", "", "2001", "", 17, 0}));
    EXPECT_TRUE(platform.boxes.empty());
}

struct PlaceCase {
    const char* name;
    std::string before;
    std::size_t keep; // leading bytes that stay as they were
};

class TagPlace : public testing::TestWithParam<PlaceCase> {};

// The block replaces a tag in any letter case or a removal mark, and is appended after anything else.
TEST_P(TagPlace, WritesOverOrAppends) {
    test::TempDir dir;
    test::FakePlatform platform;
    const std::string path = dir.file("song.mp3");
    test::writeFile(path, GetParam().before);
    ASSERT_TRUE(test::writeTagReported(platform, path, {"New", "", "", "", "", 1, 0}));
    EXPECT_EQ(test::readFile(path),
              GetParam().before.substr(0, GetParam().keep) + spaceBlock("New", "", "", "", "", 1));
}

INSTANTIATE_TEST_SUITE_P(Table, TagPlace,
                         testing::Values(PlaceCase{"Empty", "", 0}, PlaceCase{"Bytes127", audio(127), 127},
                                         PlaceCase{"OnlyATag", spaceBlock("Old", "", "", "", "", 2), 0},
                                         PlaceCase{"LowerCaseMarker",
                                                   audio(500) + "tag" + std::string(125, 'o'), 500},
                                         PlaceCase{"RemovalMark", audio(500) + kMark, 500},
                                         PlaceCase{"MarkNotAtTheEnd", audio(500) + kMark + "x", 629},
                                         PlaceCase{"NoTag", audio(1000), 1000}),
                         CaseName());

struct WidthCase {
    const char* name;
    TagInfo tag;
    std::string block;
};

class TagWidths : public testing::TestWithParam<WidthCase> {};

// Texts are cut to their widths in Windows-1252 bytes or filled with spaces; the genre is one byte.
TEST_P(TagWidths, EncodesTheFields) {
    test::TempDir dir;
    test::FakePlatform platform;
    const std::string path = dir.file("song.mp3");
    test::writeFile(path, audio(417));
    ASSERT_TRUE(test::writeTagReported(platform, path, GetParam().tag));
    EXPECT_EQ(test::readFile(path).substr(417), GetParam().block);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TagWidths,
    testing::Values(
        WidthCase{"TitleOf35",
                  {std::string(30, 'a') + "bcdef", "", "", "", "", 0, 0},
                  spaceBlock(std::string(30, 'a'), "", "", "", "", 0)},
        WidthCase{"TitleOf5",
                  {"Hello", "", "", "", "", 0, 0},
                  "TAGHello" + std::string(25 + 30 + 30 + 4 + 30, ' ') + '\0'},
        WidthCase{"WideCharactersCountAsOneByte",
                  {repeat("\u00E9", 35), "", "", "", "", 0, 0},
                  spaceBlock(std::string(30, '\xE9'), "", "", "", "", 0)},
        WidthCase{"EveryCodePageCharacter",
                  {"\u20AC\u2013\u0178\u00FF \u0081", "", "", "", "", 0, 0},
                  spaceBlock("\x80\x96\x9F\xFF \x81", "", "", "", "", 0)},
        WidthCase{"Year", {"", "", "", "20245", "", 0, 0}, spaceBlock("", "", "", "2024", "", 0)},
        WidthCase{"ShortYear", {"", "", "", "99", "", 0, 0}, spaceBlock("", "", "", "99  ", "", 0)},
        WidthCase{"CommentOf30",
                  {"", "", "", "", std::string(32, 'c'), 0, 0},
                  spaceBlock("", "", "", "", std::string(30, 'c'), 0)},
        WidthCase{"CommentWithTrack",
                  {"", "", "", "", std::string(30, 'c'), 0, 12},
                  spaceBlock("", "", "", "", std::string(28, 'c'), 0, 12)},
        WidthCase{
            "Genre255Track255", {"", "", "", "", "", 255, 255}, spaceBlock("", "", "", "", "", 255, 255)}),
    CaseName());

// What is written reads back as the same UTF-8 text, trailing spaces aside.
TEST(WriteTag, ReadsBackWhatItWrote) {
    test::TempDir dir;
    test::FakePlatform platform;
    const std::string path = dir.file("song.mp3");
    ASSERT_TRUE(sample::writeSilentMp3(path, 2000));
    const TagInfo written{"Beyonc\u00E9 \u2013 Caf\u00E9   ",
                          "\u00C6sop \u20AC",
                          "Na\u00EFve",
                          "1987",
                          "\u201CQuoted\u201D",
                          42,
                          3};
    ASSERT_TRUE(test::writeTagReported(platform, path, written));
    TagInfo read;
    ASSERT_TRUE(readTag(path, read));
    TagInfo expected = written;
    expected.title = "Beyonc\u00E9 \u2013 Caf\u00E9";
    EXPECT_EQ(fields(read), fields(expected));
}

struct UnwritableCase {
    const char* name;
    TagInfo tag;
};

class UnwritableTags : public testing::TestWithParam<UnwritableCase> {};

// A genre or track that one byte cannot hold, or a text with a character Windows-1252 cannot hold, fails
// before the file is touched, rather than being changed into something else.
TEST_P(UnwritableTags, FailBeforeTouchingTheFile) {
    test::TempDir dir;
    for (const std::string& before : {audio(1000), audio(1000) + spaceBlock("Old", "", "", "", "", 3)}) {
        test::FakePlatform platform;
        const std::string path = dir.file("song.mp3");
        test::writeFile(path, before);
        EXPECT_FALSE(test::writeTagReported(platform, path, GetParam().tag));
        expectOneFailureBox(platform, savingMessage(path));
        EXPECT_EQ(test::readFile(path), before);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, UnwritableTags,
    testing::Values(UnwritableCase{"GenreMinus1", {"New", "", "", "", "", -1, 0}},
                    UnwritableCase{"Genre256", {"New", "", "", "", "", 256, 0}},
                    UnwritableCase{"Genre32767", {"New", "", "", "", "", 32767, 0}},
                    UnwritableCase{"TrackMinus1", {"New", "", "", "", "", 0, -1}},
                    UnwritableCase{"Track256", {"New", "", "", "", "", 0, 256}},
                    UnwritableCase{"CjkTitle", {"\u65E5\u672C", "", "", "", "", 0, 0}},
                    UnwritableCase{"EmojiArtist", {"", "a\U0001F600", "", "", "", 0, 0}},
                    UnwritableCase{"JustPastLatin1Album", {"", "", "\u0100", "", "", 0, 0}},
                    UnwritableCase{"C1ControlYear", {"", "", "", "\u0080", "", 0, 0}},
                    UnwritableCase{"NotUtf8Comment", {"", "", "", "", "x\xE9y", 0, 0}},
                    // Past the width the text would be cut, yet the character is still refused.
                    UnwritableCase{"BeyondTheWidth",
                                   {std::string(30, 'a') + "\u65E5", "", "", "", "", 0, 0}}),
    CaseName());

// removeTag leaves a file without a tag byte for byte as it was, and reports success.
TEST(RemoveTag, FileWithoutTagIsUnchanged) {
    for (const std::string& before : {std::string(), audio(127), audio(1000), audio(1000) + kMark,
                                      audio(1000) + "TAX" + std::string(125, ' ')}) {
        test::TempDir dir;
        test::FakePlatform platform;
        const std::string path = dir.file("song.mp3");
        test::writeFile(path, before);
        EXPECT_TRUE(test::removeTagReported(platform, path));
        EXPECT_EQ(test::readFile(path), before);
        EXPECT_TRUE(platform.boxes.empty());
    }
}

// removeTag marks a tag in any letter case, including a file that is nothing but the tag.
TEST(RemoveTag, MarksTheTagInPlace) {
    for (const std::string& before :
         {spaceBlock("Only", "", "", "", "", 1), audio(700) + "tAG" + std::string(125, 'z')}) {
        test::TempDir dir;
        test::FakePlatform platform;
        const std::string path = dir.file("song.mp3");
        test::writeFile(path, before);
        EXPECT_TRUE(test::removeTagReported(platform, path));
        EXPECT_EQ(test::readFile(path), before.substr(0, before.size() - 128) + kMark);
    }
}

// A missing file, or a folder in the file's place, gets each routine's message and stays as it was.
TEST(TagWrites, UnopenableFilesGetTheirMessage) {
    test::TempDir dir;
    const std::string missing = dir.file("missing.mp3");
    const std::string folder = dir.file("folder.mp3");
    std::filesystem::create_directory(folder);
    for (const std::string& path : {missing, folder}) {
        test::FakePlatform saving;
        EXPECT_FALSE(test::writeTagReported(saving, path, {"New", "", "", "", "", 1, 0}));
        expectOneFailureBox(saving, savingMessage(path));

        test::FakePlatform removing;
        EXPECT_FALSE(test::removeTagReported(removing, path));
        expectOneFailureBox(removing, removingMessage(path));
    }
    EXPECT_FALSE(std::filesystem::exists(missing));
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

// A file the user may not write gets the message and keeps its bytes. Root may write anything, so the
// routines run in a child that has given up root.
TEST(TagWrites, ReadOnlyFileGetsTheMessage) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to switch to another user";
    test::TempDir dir;
    std::filesystem::permissions(dir.path(), std::filesystem::perms(0755));
    const std::string path = dir.file("song.mp3");
    const std::string before = audio(1000) + spaceBlock("Old", "", "", "", "", 3);
    test::writeFile(path, before);
    std::filesystem::permissions(path, std::filesystem::perms(0644));

    const int status = test::inChild([&] {
        if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)
            return false;
        test::FakePlatform platform;
        const bool wrote = test::writeTagReported(platform, path, {"New", "", "", "", "", 1, 0});
        const bool removed = test::removeTagReported(platform, path);
        return !wrote && !removed &&
               platform.texts() == std::vector{savingMessage(path), removingMessage(path)};
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(test::readFile(path), before);
}

// A disk that fills up in the middle of the appended block leaves the file as long as it was.
TEST(TagWrites, FailedAppendIsUndone) {
    test::TempDir dir;
    const std::string path = dir.file("song.mp3");
    const std::string before = audio(1000);
    test::writeFile(path, before);

    for (long limit : {1000L, 1050L}) {
        const int status = test::underFileSizeLimit(limit, [&] {
            test::FakePlatform platform;
            return !test::writeTagReported(platform, path, {"New", "", "", "", "", 1, 0}) &&
                   platform.texts() == std::vector{savingMessage(path)};
        });
        EXPECT_EQ(status, 0) << limit;
        EXPECT_EQ(test::readFile(path), before) << limit;
    }
}

} // namespace
