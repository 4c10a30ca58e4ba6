#include "FakePlatform.h"
#include "Mp3Maker.h"
#include "TagWrites.h"
#include "TempDir.h"
#include "metadata/Id3Tag.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <taglib/id3v1tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tstring.h>

using namespace tunedeck;

namespace {

// TagLib's ID3v1 text is Latin-1, so the cases keep to the characters Windows-1252 shares with it.
const TagInfo kCases[] = {
    {"Title", "Artist", "Album", "1999", "Comment", 8, 0},
    {std::string(30, 'T'), std::string(30, 'A'), std::string(30, 'L'), "2024", std::string(30, 'C'), 0, 0},
    {"Beyonc\u00E9", "\u00C6sop Caf\u00E9", "Na\u00EFve \u00BD", "1987", std::string(28, 'c'), 255, 12},
    {"", "", "", "", "", 43, 255},
};

// TagLib keeps the spaces that pad a field; the tag's own rule drops them.
std::string utf8(const TagLib::String& s) {
    return s.stripWhiteSpace().to8Bit(true);
}

TagLib::String fromUtf8(const std::string& s) {
    return TagLib::String(s, TagLib::String::UTF8);
}

// TagLib reads every field of what writeTag wrote.
TEST(TagLibCross, TagLibReadsWhatWriteTagWrote) {
    for (const TagInfo& tag : kCases) {
        test::TempDir dir;
        test::FakePlatform platform;
        const std::string path = dir.file("song.mp3");
        ASSERT_TRUE(sample::writeSilentMp3(path, 4170));
        ASSERT_TRUE(test::writeTagReported(platform, path, tag));

        TagLib::MPEG::File file(path.c_str());
        ASSERT_TRUE(file.isValid());
        ASSERT_TRUE(file.hasID3v1Tag()) << tag.title;
        TagLib::ID3v1::Tag* read = file.ID3v1Tag();
        EXPECT_EQ(utf8(read->title()), tag.title);
        EXPECT_EQ(utf8(read->artist()), tag.artist);
        EXPECT_EQ(utf8(read->album()), tag.album);
        EXPECT_EQ(read->year(), tag.year.empty() ? 0u : static_cast<unsigned>(std::stoi(tag.year)));
        EXPECT_EQ(utf8(read->comment()), tag.comment);
        EXPECT_EQ(read->genreNumber(), static_cast<unsigned>(tag.genre));
        EXPECT_EQ(read->track(), static_cast<unsigned>(tag.track));
    }
}

// readTag reads every field of what TagLib wrote, over no tag and over one of ours.
TEST(TagLibCross, ReadTagReadsWhatTagLibWrote) {
    for (const bool overOurs : {false, true}) {
        for (const TagInfo& tag : kCases) {
            test::TempDir dir;
            test::FakePlatform platform;
            const std::string path = dir.file("song.mp3");
            ASSERT_TRUE(sample::writeSilentMp3(path, 4170));
            if (overOurs) {
                ASSERT_TRUE(
                    test::writeTagReported(platform, path, {"Old", "Old", "Old", "1900", "Old", 1, 1}));
            }
            {
                TagLib::MPEG::File file(path.c_str());
                TagLib::ID3v1::Tag* written = file.ID3v1Tag(true);
                written->setTitle(fromUtf8(tag.title));
                written->setArtist(fromUtf8(tag.artist));
                written->setAlbum(fromUtf8(tag.album));
                written->setYear(tag.year.empty() ? 0 : static_cast<unsigned>(std::stoi(tag.year)));
                written->setComment(fromUtf8(tag.comment));
                written->setGenreNumber(static_cast<unsigned>(tag.genre));
                written->setTrack(static_cast<unsigned>(tag.track));
                ASSERT_TRUE(file.save(TagLib::MPEG::File::ID3v1));
            }
            EXPECT_EQ(std::filesystem::file_size(path), 4170u + 128u);
            TagInfo read;
            ASSERT_TRUE(readTag(path, read));
            EXPECT_EQ(read.title, tag.title);
            EXPECT_EQ(read.artist, tag.artist);
            EXPECT_EQ(read.album, tag.album);
            EXPECT_EQ(read.year, tag.year);
            // TagLib always writes the ID3v1.1 layout, so its comments hold at most 28 bytes.
            EXPECT_EQ(read.comment, tag.comment.substr(0, 28));
            EXPECT_EQ(read.genre, tag.genre);
            EXPECT_EQ(read.track, tag.track);
        }
    }
}

// After removeTag, TagLib finds no tag either, and the file keeps its length.
TEST(TagLibCross, TagLibSeesNoTagAfterRemoval) {
    test::TempDir dir;
    test::FakePlatform platform;
    const std::string path = dir.file("song.mp3");
    ASSERT_TRUE(sample::writeSilentMp3(path, 4170));
    ASSERT_TRUE(test::writeTagReported(platform, path, kCases[0]));
    ASSERT_TRUE(test::removeTagReported(platform, path));
    EXPECT_EQ(std::filesystem::file_size(path), 4170u + 128u);
    TagLib::MPEG::File file(path.c_str());
    EXPECT_FALSE(file.hasID3v1Tag());
}

} // namespace
