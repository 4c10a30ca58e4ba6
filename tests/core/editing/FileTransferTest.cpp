#include "editing/FileTransfer.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

using namespace tunedeck;
using tunedeck::editing::DroppedFiles;
using tunedeck::editing::FolderSong;
using tunedeck::test::TempDir;
using tunedeck::test::writeFile;

namespace {

namespace fs = std::filesystem;

// Songs go out as URLs, each line ended by CR LF, and as paths one a line, names' bytes unchanged.
TEST(FileTransfer, SongsGoOutAsUrlsAndPaths) {
    const std::vector<std::string> paths{"/m/Jazz/So What.mp3", "/m/Caf\xE9.mp3"};
    EXPECT_EQ(editing::uriList(paths), "file:///m/Jazz/So%20What.mp3\r\nfile:///m/Caf%E9.mp3\r\n");
    EXPECT_EQ(editing::pathLines(paths), "/m/Jazz/So What.mp3\n/m/Caf\xE9.mp3");
    EXPECT_EQ(editing::uriList({}), "");
    EXPECT_EQ(editing::pathLines({}), "");
}

struct UriListCase {
    const char* what;
    std::string list;
    std::vector<std::string> paths;
    int others;
};

// Failures name the case.
inline void PrintTo(const UriListCase& c, std::ostream* os) {
    *os << c.what;
}

class UriList : public testing::TestWithParam<UriListCase> {};

// A text/uri-list gives its local files' paths, decoded byte for byte, and counts what else it names;
// comments and blank lines are no entries.
TEST_P(UriList, Parses) {
    const DroppedFiles files = editing::parseUriList(GetParam().list);
    EXPECT_EQ(files.paths, GetParam().paths);
    EXPECT_EQ(files.others, GetParam().others);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, UriList,
    testing::Values(
        UriListCase{"CrLf", "file:///m/a.mp3\r\nfile:///m/b.mp3\r\n", {"/m/a.mp3", "/m/b.mp3"}, 0},
        UriListCase{"LfWithoutLastEnd", "file:///m/a.mp3\nfile:///m/b.mp3", {"/m/a.mp3", "/m/b.mp3"}, 0},
        UriListCase{"Escapes", "file:///m/My%20Song.mp3\r\n", {"/m/My Song.mp3"}, 0},
        UriListCase{"NotUtf8", "file:///m/Caf%E9.mp3\r\n", {"/m/Caf\xE9.mp3"}, 0},
        UriListCase{"Localhost", "file://localhost/m/a.mp3\r\n", {"/m/a.mp3"}, 0},
        UriListCase{
            "CommentsAndBlanks", "# from a file manager\r\n\r\nfile:///m/a.mp3\r\n\r\n", {"/m/a.mp3"}, 0},
        UriListCase{"OtherMachine", "file://elsewhere/m/a.mp3\r\nfile:///m/b.mp3\r\n", {"/m/b.mp3"}, 1},
        UriListCase{"WebAddress", "https://example.org/a.mp3\r\n", {}, 1},
        UriListCase{"BarePath", "/m/a.mp3\r\n", {}, 1}, UriListCase{"Nul", "file:///m/a%00.mp3\r\n", {}, 1},
        UriListCase{"Empty", "", {}, 0}),
    [](const auto& param) { return std::string(param.param.what); });

// A songs folder with a song, a sub-folder, a neighbour whose name begins alike, and links both ways.
struct SongsFolder : testing::Test {
    TempDir dir;
    std::string music = dir.file("Music");

    SongsFolder() {
        for (const char* file :
             {"Music/a.mp3", "Music/Jazz/Quartet/b.MP3", "Music/notes.txt", "Music2/c.mp3", "outside/d.mp3",
              "Music/.mp3", "a.mp3", "Music/.hidden/e.mp3", "Music/.e.mp3", "Music/line\nbreak.mp3",
              "Music/cr\rname.mp3", "Music/tab\there.mp3", "Music/del\x7f.mp3", "Music/ctl\x01folder/f.mp3",
              "Music/Jazz/caf\xc3\xa9.mp3"})
            make(file);
        fs::create_directories(dir.file("Music/Empty.mp3")); // a folder, not a file
        fs::create_symlink(dir.file("outside/d.mp3"), dir.file("Music/link-out.mp3"));
        fs::create_symlink(dir.file("outside"), dir.file("Music/Linked"));
        fs::create_symlink(dir.file("Music/a.mp3"), dir.file("outside/link-in.mp3"));
        fs::create_symlink(dir.file("Music/notes.txt"), dir.file("Music/fake.mp3"));
        fs::create_symlink(dir.file("Music"), dir.file("MusicLink"));
    }
    void make(const std::string& relative) {
        fs::create_directories(fs::path(dir.file(relative)).parent_path());
        writeFile(dir.file(relative), "ID3");
    }
};

struct FolderCase {
    const char* what;
    std::string path; // under the temporary folder
    bool inside;
    std::string category, name, ending;
};

// Failures name the case.
inline void PrintTo(const FolderCase& c, std::ostream* os) {
    *os << c.what;
}

class SongInFolder : public SongsFolder, public testing::WithParamInterface<FolderCase> {};

// A dropped file is a song when the walk would list it: an MP3 file reached from the songs folder by its
// names (through links, as the walk follows them) or lying inside it once resolved; a ".." or link that leads
// out brings nothing in, nor does a hidden folder or file, or a name a playlist line could not hold whole.
// The letter case of the ending does not count.
TEST_P(SongInFolder, Decides) {
    const FolderCase& c = GetParam();
    const std::optional<FolderSong> song = editing::songInFolder(dir.file(c.path), music);
    ASSERT_EQ(song.has_value(), c.inside);
    if (c.inside) {
        EXPECT_EQ(song->category, c.category);
        EXPECT_EQ(song->name, c.name);
        EXPECT_EQ(song->ending, c.ending);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, SongInFolder,
    testing::Values(
        FolderCase{"Top", "Music/a.mp3", true, "", "a", ".mp3"},
        FolderCase{"Nested", "Music/Jazz/Quartet/b.MP3", true, "/Jazz/Quartet", "b", ".MP3"},
        FolderCase{"DotsInside", "Music/Jazz/../a.mp3", true, "", "a", ".mp3"},
        FolderCase{"LinkFromOutsideToInside", "outside/link-in.mp3", true, "", "a", ".mp3"},
        FolderCase{"ThroughLinkedSongsFolder", "MusicLink/a.mp3", true, "", "a", ".mp3"},
        FolderCase{"Outside", "outside/d.mp3", false, "", "", ""},
        FolderCase{"NeighbourWithSamePrefix", "Music2/c.mp3", false, "", "", ""},
        FolderCase{"DotsLeadingOut", "Music/../outside/d.mp3", false, "", "", ""},
        FolderCase{"LinkedFileReachedInside", "Music/link-out.mp3", true, "", "link-out", ".mp3"},
        FolderCase{"LinkedFolderReachedInside", "Music/Linked/d.mp3", true, "/Linked", "d", ".mp3"},
        FolderCase{"DotsOutOfLinkedFolder", "Music/Linked/../a.mp3", false, "", "", ""},
        FolderCase{"HiddenFolder", "Music/.hidden/e.mp3", false, "", "", ""},
        FolderCase{"HiddenFile", "Music/.e.mp3", false, "", "", ""},
        FolderCase{"LineFeedInName", "Music/line\nbreak.mp3", false, "", "", ""},
        FolderCase{"CarriageReturnInName", "Music/cr\rname.mp3", false, "", "", ""},
        FolderCase{"TabInName", "Music/tab\there.mp3", false, "", "", ""},
        FolderCase{"DeleteInName", "Music/del\x7f.mp3", false, "", "", ""},
        FolderCase{"ControlInFolderName", "Music/ctl\x01folder/f.mp3", false, "", "", ""},
        FolderCase{"Utf8Name", "Music/Jazz/caf\xc3\xa9.mp3", true, "/Jazz", "caf\xc3\xa9", ".mp3"},
        FolderCase{"NotMp3", "Music/notes.txt", false, "", "", ""},
        FolderCase{"LinkNamedMp3ListedAsTheWalkDoes", "Music/fake.mp3", true, "", "fake", ".mp3"},
        FolderCase{"EndingAlone", "Music/.mp3", false, "", "", ""},
        FolderCase{"Folder", "Music/Empty.mp3", false, "", "", ""},
        FolderCase{"Missing", "Music/gone.mp3", false, "", "", ""},
        FolderCase{"TheFolderItself", "Music", false, "", "", ""}),
    [](const auto& param) { return std::string(param.param.what); });

// The songs folder may itself be given through a link or with a trailing separator; a missing songs folder
// takes nothing, and the root as songs folder ("") takes every MP3 file.
TEST_F(SongsFolder, FolderSpellings) {
    EXPECT_TRUE(editing::songInFolder(dir.file("Music/a.mp3"), dir.file("MusicLink")));
    EXPECT_TRUE(editing::songInFolder(dir.file("Music/a.mp3"), music + "/"));
    EXPECT_FALSE(editing::songInFolder(dir.file("Music/a.mp3"), dir.file("Gone")));
    const std::optional<FolderSong> rooted = editing::songInFolder(dir.file("Music/a.mp3"), "");
    ASSERT_TRUE(rooted);
    EXPECT_EQ(rooted->category + "/" + rooted->name + rooted->ending,
              fs::canonical(dir.file("Music/a.mp3")).string());
}

} // namespace
