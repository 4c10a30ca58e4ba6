#include "catalogue/SongRows.h"
#include "LibraryFixture.h"

#include <fcntl.h>
#include <sys/stat.h>

using namespace tunedeck;
using namespace tunedeck::test;
using tunedeck::sample::Mp3Tag;

namespace {

struct TimeCase {
    double seconds;
    const char* text;
};

class GetTime : public ::testing::TestWithParam<TimeCase> {};

// Lengths round to whole seconds, halves to the even neighbour, and show hours only from one hour on.
TEST_P(GetTime, FormatsSeconds) {
    EXPECT_EQ(Form1::getTime(GetParam().seconds), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Lengths, GetTime,
                         ::testing::Values(TimeCase{0, "0:00"}, TimeCase{59, "0:59"}, TimeCase{59.5, "1:00"},
                                           TimeCase{60, "1:00"}, TimeCase{285.7, "4:46"},
                                           TimeCase{0.5, "0:00"}, TimeCase{2.5, "0:02"},
                                           TimeCase{3599, "59:59"}, TimeCase{3600, "1:00:00"},
                                           TimeCase{3725, "1:02:05"}, TimeCase{360000, "100:00:00"}));

// Order numbers are three digits wide up to 999 and as wide as the number after.
TEST(GetDisplayNumber, PadsToThreeDigits) {
    const std::pair<int, const char*> cases[] = {{1, "001"},   {9, "009"},     {10, "010"},
                                                 {42, "042"},  {99, "099"},    {100, "100"},
                                                 {999, "999"}, {1000, "1000"}, {1234, "1234"}};
    for (const auto& [number, text] : cases)
        EXPECT_EQ(Form1::getDisplayNumber(number), text) << number;
}

class SongRows : public LibraryFixture {
protected:
    // A songview2 row with the given lengths in its Length column.
    void lengths(const std::vector<std::string>& values) {
        int n = 0;
        for (const std::string& v : values) {
            SongRow* row = form.songview2.add("s" + std::to_string(n++));
            row->setSubItem(4, v);
        }
    }
};

// The total adds minutes and seconds of every row; an hour-long length counts in full.
TEST_F(SongRows, TotalTimeSumsLengths) {
    EXPECT_EQ(form.totalTime(form.songview2, 4), "0:00");
    lengths({"4:46", "12:05", "0:09"});
    EXPECT_EQ(form.totalTime(form.songview2, 4), "17:00");
    lengths({"1:02:05", "", "junk"});
    EXPECT_EQ(form.totalTime(form.songview2, 4), "1:19:05");
}

// A 4,000,000-byte file at 112 kbit/s is 4:46 long and 3,906KB big; sizes use the locale's separator and
// round halves of a kilobyte up.
TEST_F(SongRows, LengthAndSizeFollowTheFileSize) {
    struct Case {
        std::size_t bytes;
        int bitRate;
        const char* separator;
        const char* length;
        const char* size;
    };
    const Case cases[] = {
        {4000000, 112, ",", "4:46", "3,906KB"},
        {0, 112, ",", "0:00", "KB"},
        {511, 112, ",", "0:00", "KB"},
        {512, 112, ",", "0:00", "1KB"},
        {4000000, 128, ".", "4:10", "3.906KB"},
        {1048576000, 112, "\u202f", "20:48:18", "1\u202f024\u202f000KB"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string name = "s" + std::to_string(n++);
        // Sparse, so the big one costs nothing.
        const std::string path = form.settings.musicFilesDir + "/" + name + ".mp3";
        writeFile(path, "");
        ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(c.bytes)), 0);
        form.settings.bitRate = c.bitRate;
        platform.separator = c.separator;
        SongRow* row = form.addItem(name + ".mp3", "", form.songview, RowOptions::library(), 0, nullptr);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->subItem(3), c.length) << c.bytes;
        EXPECT_EQ(row->subItem(5), c.size) << c.bytes;
    }
    EXPECT_TRUE(platform.boxes.empty());
}

// Both layouts put the same values in their own columns, with the full-path key or the "Key" + number key.
TEST_F(SongRows, FillsBothLayoutsAndKeyForms) {
    song("Jazz/Quartet/Live/Blue.mp3", 4000000);
    SongRow* upper =
        form.addItem("Blue.mp3", "/Jazz/Quartet/Live", form.songview, RowOptions::library(), 7, nullptr);
    ASSERT_NE(upper, nullptr);
    EXPECT_EQ(upper->text, "Blue");
    EXPECT_EQ(upper->tag, "/Jazz/Quartet/Live");
    EXPECT_EQ(upper->icon, 1);
    EXPECT_EQ(upper->key(), form.settings.musicFilesDir + "/Jazz/Quartet/Live/Blue.mp3");
    EXPECT_EQ(columns(form.songview, *upper),
              (std::vector<std::string>{"Quartet", "Live", "4:10", "Jazz", "3,906KB"}));

    SongRow* lower =
        form.addItem("Blue.mp3", "/Jazz/Quartet/Live", form.songview2, RowOptions::playlist(), 41, nullptr);
    ASSERT_NE(lower, nullptr);
    EXPECT_EQ(lower->key(), "Key41");
    EXPECT_EQ(columns(form.songview2, *lower),
              (std::vector<std::string>{"042", "Quartet", "Live", "4:10", "Jazz", "3,906KB"}));
    EXPECT_TRUE(platform.boxes.empty());
}

struct LevelCase {
    const char* name;
    bool useTag;
    const char* category; // the song lies in this folder
    bool tagged;
    const char* tagArtist;
    const char* tagAlbum;
    int genre;
    const char* artist;
    const char* album;
    const char* categoryColumn;
};

class SongLevels : public LibraryFixture, public ::testing::WithParamInterface<LevelCase> {};

// Artist, Album and Category come from the folder names or the tag as the preference and the folder say,
// and ordinary data (a nameless genre, a deep folder) never shows a box.
TEST_P(SongLevels, ChoosesTheSource) {
    const LevelCase& c = GetParam();
    Mp3Tag tag;
    tag.artist = c.tagArtist;
    tag.album = c.tagAlbum;
    tag.genre = c.genre;
    const std::string category = c.category;
    song((category.empty() ? "" : category.substr(1) + "/") + "x.mp3", 4000, c.tagged ? &tag : nullptr);
    form.settings.useTag = c.useTag;
    SongRow* row = form.addItem("x.mp3", category, form.songview, RowOptions::library(), 0, nullptr);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->subItem(1), c.artist);
    EXPECT_EQ(row->subItem(2), c.album);
    EXPECT_EQ(row->subItem(4), c.categoryColumn);
    EXPECT_TRUE(platform.boxes.empty()) << platform.boxes.front().text;
}

INSTANTIATE_TEST_SUITE_P(
    Sources, SongLevels,
    ::testing::Values(
        LevelCase{"RootUntaggedFolders", false, "", false, "", "", 0, "(unknown)", "(unknown)", "(unknown)"},
        LevelCase{"RootUntaggedTags", true, "", false, "", "", 0, "(unknown)", "(unknown)", "(unknown)"},
        LevelCase{"RootTaggedFolders", false, "", true, "Art", "Alb", 13, "Art", "Alb", "Pop"},
        LevelCase{"FolderIgnoresTag", false, "/Jazz", true, "Art", "Alb", 13, "(unknown)", "(unknown)",
                  "Jazz"},
        LevelCase{"TagIgnoresFolders", true, "/Jazz/Quartet/Live", true, "", "Alb", 17, "(unknown)", "Alb",
                  "Rock"},
        LevelCase{"UntaggedUsesFolders", true, "/Jazz/Quartet/Live", false, "", "", 0, "Quartet", "Live",
                  "Jazz"},
        LevelCase{"GenreWithoutAlbum", true, "/Jazz", true, "Art", "", 43, "Art", "(unknown)", "Punk"},
        LevelCase{"NamelessGenre", true, "/Jazz", true, "Art", "Alb", 192, "Art", "Alb", "(unknown)"},
        LevelCase{"NoGenre", true, "/Jazz", true, "Art", "Alb", 255, "Art", "Alb", "(unknown)"},
        LevelCase{"FiveLevels", false, "/a/b/c/d/e", false, "", "", 0, "b", "c", "a"}),
    [](const auto& p) { return std::string(p.param.name); });

// With folder names preferred, the tag of a song in a folder is never read: a file whose end cannot be read
// still makes a full row.
TEST_F(SongRows, FolderNamesNeedNoTagRead) {
    Mp3Tag tag;
    tag.artist = "Tagged";
    song("Jazz/x.mp3", 4000, &tag);
    form.settings.useTag = false;
    SongRow* row = form.addItem("x.mp3", "/Jazz", form.songview, RowOptions::library(), 0, nullptr);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->subItem(1), "(unknown)");
}

// A missing song, a folder named like one, or a pipe makes no row and no box; any entry is looked up with
// ".mp3" in place of its last four characters.
TEST_F(SongRows, MakesNoRowWithoutAReadableFile) {
    song("real.mp3");
    std::filesystem::create_directories(form.settings.musicFilesDir + "/Rock.mp3");
    ASSERT_EQ(::mkfifo((form.settings.musicFilesDir + "/pipe.mp3").c_str(), 0644), 0);
    EXPECT_EQ(form.addItem("gone.mp3", "", form.songview, RowOptions::library(), 0, nullptr), nullptr);
    EXPECT_EQ(form.addItem("Rock.mp3", "", form.songview, RowOptions::library(), 0, nullptr), nullptr);
    EXPECT_EQ(form.addItem("pipe.mp3", "", form.songview, RowOptions::library(), 0, nullptr), nullptr);
    EXPECT_EQ(form.addItem("real.mp3", "/nowhere", form.songview, RowOptions::library(), 0, nullptr),
              nullptr);
    EXPECT_TRUE(form.songview.empty());
    SongRow* row = form.addItem("real.txt", "", form.songview, RowOptions::library(), 0, nullptr);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->text, "real");
    EXPECT_TRUE(platform.boxes.empty());
}

// A song the folder's listing called a regular file is sized from its end; one that has become a pipe or a
// folder since makes no row, and the pipe does not hang the walk. The size and tag are what the file holds.
TEST_F(SongRows, ListedFileThatChangedMakesNoRow) {
    Mp3Tag tag;
    tag.artist = "Tagged";
    const std::string file = song("real.mp3", 5000, &tag);
    const std::string folder = form.settings.musicFilesDir + "/Rock.mp3";
    std::filesystem::create_directories(folder);
    const std::string pipe = form.settings.musicFilesDir + "/pipe.mp3";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    for (const catalogue::Listed listed : {catalogue::Listed::Regular, catalogue::Listed::Unknown}) {
        SCOPED_TRACE(listed == catalogue::Listed::Regular ? "listed as a file" : "listed as unknown");
        catalogue::SongFacts facts;
        catalogue::probeSong(AT_FDCWD, file.c_str(), catalogue::TagRead::Id3v1, facts, listed);
        EXPECT_TRUE(facts.found);
        EXPECT_EQ(facts.size, static_cast<long long>(std::filesystem::file_size(file)));
        EXPECT_TRUE(facts.hasTag);
        EXPECT_EQ(facts.tag.artist, "Tagged");
        for (const std::string& changed : {folder, pipe}) {
            catalogue::probeSong(AT_FDCWD, changed.c_str(), catalogue::TagRead::Id3v1OrId3v2, facts, listed);
            EXPECT_FALSE(facts.found) << changed;
            EXPECT_EQ(facts.tagError, 0) << changed;
        }
    }
}

// Refreshing through oldItem keeps the row's text and place and rewrites its key, tag and columns.
TEST_F(SongRows, RefreshesARowInPlace) {
    song("a.mp3");
    song("b.mp3", 4000000);
    song("c.mp3");
    song("Pop/b.mp3", 16000);
    for (int i = 0; i < 3; ++i)
        form.addItem(std::string(1, static_cast<char>('a' + i)) + ".mp3", "", form.songview2,
                     RowOptions::playlist(), i, nullptr);
    SongRow* old = form.songview2.at(1);
    ASSERT_EQ(old->subItem(6), "3,906KB");
    SongRow* row = form.addItem("b.mp3", "/Pop", form.songview2, RowOptions::playlist(), 9, old);
    EXPECT_EQ(row, old);
    EXPECT_EQ(form.songview2.count(), 3);
    EXPECT_EQ(row->position(), 1);
    EXPECT_EQ(row->text, "b");
    EXPECT_EQ(row->key(), "Key9");
    EXPECT_EQ(form.songview2.find("Key1"), nullptr);
    EXPECT_EQ(row->tag, "/Pop");
    EXPECT_EQ(columns(form.songview2, *row),
              (std::vector<std::string>{"010", "(unknown)", "(unknown)", "0:01", "Pop", "16KB"}));
}

// A failure while a row is built shows its number once; the new row keeps its text, key and tag, without
// columns, and addItem returns nothing.
TEST_F(SongRows, ReportsFailuresByNumber) {
    song("a.mp3");
    form.settings.bitRate = 0;
    EXPECT_EQ(form.addItem("a.mp3", "", form.songview2, RowOptions::playlist(), 0, nullptr), nullptr);
    ASSERT_EQ(form.songview2.count(), 1);
    const SongRow* row = form.songview2.at(0);
    EXPECT_EQ(row->text, "a");
    EXPECT_EQ(row->key(), "Key0");
    EXPECT_EQ(row->subItem(1), "");
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text, "The following error occured '11'");
    EXPECT_EQ(platform.boxes[0].icon, MsgIcon::Exclamation);
    EXPECT_EQ(platform.boxes[0].title, "Tunedeck");

    // A key another row carries is refused: the second row stays without key and columns.
    form.settings.bitRate = 112;
    EXPECT_EQ(form.addItem("a.mp3", "", form.songview2, RowOptions::playlist(), 0, nullptr), nullptr);
    ASSERT_EQ(form.songview2.count(), 2);
    EXPECT_EQ(form.songview2.at(1)->key(), "");
    EXPECT_EQ(form.songview2.at(0)->key(), "Key0");
    EXPECT_EQ(platform.boxes.back().text, "The following error occured '35602'");
}

// The open test is true only for a regular file that opens for reading.
TEST_F(SongRows, FileExistsOnlyForReadableFiles) {
    const std::string file = song("a.mp3", 0);
    std::filesystem::create_directories(form.settings.musicFilesDir + "/dir");
    ASSERT_EQ(::mkfifo((form.settings.musicFilesDir + "/fifo").c_str(), 0644), 0);
    EXPECT_TRUE(Form1::fileExists(file));
    EXPECT_FALSE(Form1::fileExists(form.settings.musicFilesDir + "/missing.mp3"));
    EXPECT_FALSE(Form1::fileExists(form.settings.musicFilesDir + "/dir"));
    EXPECT_FALSE(Form1::fileExists(form.settings.musicFilesDir + "/fifo"));
    EXPECT_FALSE(Form1::fileExists(file + std::string(1, '\0') + "x"));
    EXPECT_FALSE(Form1::fileExists(""));
}

} // namespace
