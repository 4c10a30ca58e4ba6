#include "dialogs/frmProperties.h"

#include "FakePlatform.h"
#include "Form1.h"
#include "Mp3Maker.h"
#include "TempDir.h"
#include "metadata/Id3Tag.h"
#include "platform/FileIdentity.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

using namespace tunedeck;
using tunedeck::test::FakePlatform;
using tunedeck::test::readFile;
using tunedeck::test::TempDir;
using tunedeck::test::writeFile;
using Field = frmProperties::TagField;

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kAudio = 41700;

sample::Mp3Tag theTag() {
    sample::Mp3Tag tag;
    tag.title = "Blue";
    tag.artist = "Quartet";
    tag.album = "Live";
    tag.year = "1999";
    tag.comment = "first take";
    tag.genre = 8;
    return tag;
}

// The same tag as another tagger leaves it: another artist.
sample::Mp3Tag otherTaggers() {
    sample::Mp3Tag tag = theTag();
    tag.artist = "Trio";
    return tag;
}

// Overwrites the file's last 128 bytes (its ID3v1 tag) in place, as a tagger does.
void retagInPlace(const std::string& path, const sample::Mp3Tag& tag) {
    const std::string block = sample::id3v1Block(tag);
    const int fd = ::open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, block.data(), block.size(), static_cast<off_t>(fs::file_size(path) - 128)),
              static_cast<ssize_t>(block.size()));
    ::close(fd);
}

void setModified(const std::string& path, std::int64_t ns) {
    struct timespec times[2] = {{0, UTIME_OMIT},
                                {static_cast<time_t>(ns / 1'000'000'000), ns % 1'000'000'000}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

enum class SongChange { Append, RetagInPlace, Replace };

struct PropertiesOutside : ::testing::TestWithParam<SongChange> {
    TempDir tmp;
    FakePlatform platform;
    Form1 form{platform};
    std::string path;
    SongRow* row = nullptr;

    PropertiesOutside() {
        form.settings.musicFilesDir = tmp.file("music");
        form.settings.playlistDir = tmp.file("lists");
        form.initGenres();
        fs::create_directories(form.settings.musicFilesDir + "/Jazz");
        path = form.settings.musicFilesDir + "/Jazz/s.mp3";
        const sample::Mp3Tag tag = theTag();
        EXPECT_TRUE(sample::writeSilentMp3(path, kAudio, &tag));
        row = form.addItem("s.mp3", "/Jazz", form.songview, RowOptions::library(), 0, nullptr);
        form.focusControl = Pane::songview;
        form.songview.setCurrent(row);
        form.songview.setSelected(row, true);
    }

    void properties(const std::function<void(frmProperties&)>& script) {
        platform.onProperties = script;
        form.itemproperties_Click();
    }

    void change(SongChange how) {
        switch (how) {
        case SongChange::Append: {
            std::FILE* f = std::fopen(path.c_str(), "ab");
            ASSERT_NE(f, nullptr);
            std::fputs("APETAGEX", f);
            std::fclose(f);
            break;
        }
        case SongChange::RetagInPlace: {
            const std::int64_t before = identityOf(path)->mtimeNs;
            retagInPlace(path, otherTaggers());
            // The tagger's write comes later than the dialog's read, as it does in life.
            setModified(path, before + 1'000'000'000);
            break;
        }
        case SongChange::Replace: {
            const std::string temp = path + ".tmp";
            const sample::Mp3Tag tag = otherTaggers();
            ASSERT_TRUE(sample::writeSilentMp3(temp, kAudio, &tag));
            fs::rename(temp, path);
            break;
        }
        }
    }
};

// A song file another program changed while Properties was open is left as that program made it: OK
// refuses with one message naming the file, and writes nothing.
TEST_P(PropertiesOutside, OkRefusesAChangedFile) {
    std::string theirs;
    properties([&](frmProperties& d) {
        change(GetParam());
        theirs = readFile(path);
        d.tagField_Change(Field::Name, "Green");
        d.cmdOK_Click();
    });
    EXPECT_EQ(readFile(path), theirs);
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text, "The song '" + path +
                                          "' was changed by another program after its properties were read.  "
                                          "Nothing was changed.\r\rOpen its properties again to see it as it "
                                          "is now.");
    EXPECT_EQ(platform.boxes[0].icon, MsgIcon::Exclamation);
}

INSTANTIATE_TEST_SUITE_P(Changes, PropertiesOutside,
                         ::testing::Values(SongChange::Append, SongChange::RetagInPlace, SongChange::Replace),
                         [](const ::testing::TestParamInfo<SongChange>& param) {
                             switch (param.param) {
                             case SongChange::Append:
                                 return "Append";
                             case SongChange::RetagInPlace:
                                 return "RetagInPlace";
                             case SongChange::Replace:
                                 return "Replace";
                             }
                             return "";
                         });

// OK writes the fields the user changed and nothing else: a field another tagger changed unseen (it kept
// the file's time, as some taggers can) keeps the other tagger's value.
TEST_F(PropertiesOutside, OkWritesOnlyTheChangedFields) {
    properties([&](frmProperties& d) {
        const std::int64_t before = identityOf(path)->mtimeNs;
        retagInPlace(path, otherTaggers());
        setModified(path, before);
        d.tagField_Change(Field::Name, "Green");
        d.comboGenre_Click(2);
        d.cmdOK_Click();
    });
    EXPECT_TRUE(platform.boxes.empty());
    TagInfo tag;
    ASSERT_TRUE(readTag(path, tag));
    EXPECT_EQ(tag.title, "Green");
    EXPECT_EQ(tag.artist, "Trio");
    EXPECT_EQ(tag.album, "Live");
    EXPECT_EQ(tag.comment, "first take");
    EXPECT_EQ(tag.year, "1999");
    EXPECT_EQ(tag.genre, 2);
    EXPECT_EQ(fs::file_size(path), kAudio + 128);
}

} // namespace
