#include "ChildProcess.h"
#include "LibraryFixture.h"
#include "platform/AppError.h"

#include <csignal>
#include <random>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tunedeck;
using namespace tunedeck::test;

namespace {

const char* const kOutside =
    "' and cannot be handled by Tunedeck.\r\rThe author regrets this shortfall, and will "
    "have it remedied in future versions in the near future.";

class PlaylistFile : public LibraryFixture {
protected:
    PlaylistFile() {
        song("a.mp3");
        song("Rock/b.mp3");
        song("Rock/Artist/c.mp3");
    }

    std::string list(const std::string& name, const std::string& bytes) {
        const std::string path = form.settings.playlistDir + "/" + name;
        writeFile(path, bytes);
        return path;
    }

    std::string outsideMessage(const std::string& path) const {
        return "One or more songs in the playlist '" + path +
               "' is not located in the Music Songs Directory '" + form.settings.musicFilesDir + kOutside;
    }

    // Name and tag of each row by key order, checking the keys run Key0, Key1, ... and the order column.
    std::vector<std::string> playlistRows() const {
        std::vector<std::string> out;
        for (int p = 0; p < form.songview2.count(); ++p) {
            const SongRow* row = form.songview2.find(Form1::itemKey(p));
            EXPECT_NE(row, nullptr) << p;
            if (!row)
                break;
            EXPECT_EQ(row->subItem(1), Form1::getDisplayNumber(p + 1));
            out.push_back(row->tag + "/" + row->text);
        }
        return out;
    }

    std::vector<std::string> filesIn(const std::string& folder) const {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(folder))
            out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }

    // The three songs as rows of songview2 in playlist order, shown in another order.
    void threeRows() {
        form.addItem("c.mp3", "/Rock/Artist", form.songview2, RowOptions::playlist(), 2, nullptr);
        form.addItem("a.mp3", "", form.songview2, RowOptions::playlist(), 0, nullptr);
        form.addItem("b.mp3", "/Rock", form.songview2, RowOptions::playlist(), 1, nullptr);
    }
};

struct BadInput {
    const char* name;
    std::string bytes; // "$" stands for the songs directory
    std::vector<std::string> rows;
    bool outside;
};

std::string expand(const std::string& text, const std::string& dir) {
    std::string out;
    for (char c : text)
        out += c == '$' ? dir : std::string(1, c);
    return out;
}

std::string randomBytes(std::size_t n) {
    std::mt19937 gen(1234);
    std::string out(n, '\0');
    for (char& c : out)
        c = static_cast<char>(gen() & 0xFF);
    return out;
}

class PlaylistInput : public PlaylistFile, public ::testing::WithParamInterface<BadInput> {};

// Whatever the file holds, loading makes rows for the lines that name songs inside the songs directory, in
// file order, tells once when other lines were there, and leaves the file as it was.
TEST_P(PlaylistInput, LoadsTheLinesItShould) {
    const BadInput& c = GetParam();
    const std::string bytes = expand(c.bytes, form.settings.musicFilesDir);
    const std::string path = list("In.m3u", bytes);
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);

    form.loadPlaylist(path);

    EXPECT_EQ(playlistRows(), c.rows);
    EXPECT_TRUE(form.songview2.sorted());
    EXPECT_EQ(form.songview2.sortKey(), 1);
    EXPECT_EQ(form.songview2.sortOrder(), 0);
    if (c.outside) {
        ASSERT_EQ(platform.boxes.size(), 1u);
        EXPECT_EQ(platform.boxes[0].text, outsideMessage(path));
        EXPECT_EQ(platform.boxes[0].icon, MsgIcon::Information);
        EXPECT_EQ(platform.boxes[0].title, "Tunedeck");
    } else {
        EXPECT_TRUE(platform.boxes.empty()) << platform.boxes.front().text;
    }
    EXPECT_EQ(readFile(path), bytes);
    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
}

const std::vector<std::string> kAll = {"/a", "/Rock/b", "/Rock/Artist/c"};

INSTANTIATE_TEST_SUITE_P(
    Files, PlaylistInput,
    ::testing::Values(
        BadInput{"Empty", "", {}, false},
        BadInput{"CrLf", "$/a.mp3\r\n$/Rock/b.mp3\r\n$/Rock/Artist/c.mp3\r\n", kAll, false},
        BadInput{"CrOnly", "$/a.mp3\r$/Rock/b.mp3\r$/Rock/Artist/c.mp3", kAll, false},
        BadInput{"LfOnly", "$/a.mp3\n$/Rock/b.mp3\n$/Rock/Artist/c.mp3\n", kAll, false},
        BadInput{"MixedEnds", "$/a.mp3\n$/Rock/b.mp3\r$/Rock/Artist/c.mp3\r\n", kAll, false},
        // Blank lines, comments and extended information name no file: they are not outside lines.
        BadInput{"BlankLine", "$/a.mp3\r\n\r\n  \r\n$/Rock/b.mp3", {"/a", "/Rock/b"}, false},
        BadInput{"Comments", "#EXTM3U\r\n#EXTINF:123,Someone - a\r\n$/a.mp3\r\n", {"/a"}, false},
        BadInput{"HeaderAfterSongs", "$/a.mp3\r\n$/Rock/b.mp3\r\n#EXTM3U\r\n", {"/a", "/Rock/b"}, false},
        // Relative lines are taken from the playlist's own folder, not the songs directory.
        BadInput{"OtherDirectory", "$als/X.mp3\r\nRock/b.mp3\r\n/elsewhere/a.mp3\r\n", {}, true},
        // "." and ".." are folded; what stays inside the songs directory names its song.
        BadInput{"DotDot",
                 "$/Rock/../a.mp3\r\n$/../music/a.mp3\r\n$/./a.mp3\r\n$/Rock/..\r\n$/../a.mp3\r\n",
                 {"/a", "/a", "/a"},
                 true},
        // Only an MP3 file in the very spelling of its name is a song; a missing one is no outside line.
        BadInput{"NotTheSongFile", "$/a.txt\r\n$/a.MP3\r\n$/A.mp3\r\n$/Rock\r\n$/a.mp3", {"/a"}, false},
        BadInput{"TrailingSlash", "$/Rock/\r\n$/a.mp3\r\n", {"/a"}, false},
        BadInput{"MissingSongsLeaveNoGap",
                 "$/gone.mp3\r\n$/a.mp3\r\n$/Rock/gone.mp3\r\n$/Rock/b.mp3\r\n",
                 {"/a", "/Rock/b"},
                 false},
        BadInput{"NulByte", std::string("$/a.mp3\0junk\r\n$/Rock/b.mp3\r\n", 27), {"/Rock/b"}, true},
        BadInput{"InvalidUtf8", "$/\xff\xfe.mp3\r\n$/Rock/\xc3(.mp3\r\n$/a.mp3", {"/a"}, false},
        BadInput{"MegabyteLine", "$/" + std::string(1 << 20, 'x') + ".mp3\r\n$/a.mp3\r\n", {"/a"}, false},
        BadInput{"RandomBinary", randomBytes(100000), {}, true}),
    [](const auto& p) { return std::string(p.param.name); });

// Letter case counts when a line is matched against the songs directory: the directory spelt in capitals
// is another folder, whose lines are outside lines.
TEST_F(PlaylistFile, SongsDirectoryInOtherLettersIsOutside) {
    std::string upper = form.settings.musicFilesDir;
    for (char& ch : upper)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    const std::string path = list("Case.m3u", upper + "/Rock/b.mp3\r\n");
    form.loadPlaylist(path);
    EXPECT_TRUE(playlistRows().empty());
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text, outsideMessage(path));
}

// A playlist that is gone shows its message and runs Delete; nothing is read.
TEST_F(PlaylistFile, MissingPlaylistOffersRemoval) {
    const std::string path = form.settings.playlistDir + "/Gone.m3u";
    form.loadPlaylist(path);
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text,
              "The playlist '" + path + "' does not exist.  It will be removed from the list of playlists.");
    EXPECT_EQ(platform.boxes[0].icon, MsgIcon::Exclamation);
    EXPECT_EQ(platform.boxes[0].title, "Unable to open playlist");
    EXPECT_TRUE(form.songview2.empty());
}

// Rows are written in playlist (key) order whatever the displayed arrangement, one path and CR LF each, and
// the whole file is replaced.
TEST_F(PlaylistFile, SavesInKeyOrder) {
    threeRows();
    form.sortColumns(form.songview2, 0);
    form.sortColumns(form.songview2, 0);
    const std::string path = list("Out.m3u", std::string(5000, 'z'));
    EXPECT_TRUE(form.saveList(path, form.songview2));
    const std::string& m = form.settings.musicFilesDir;
    EXPECT_EQ(readFile(path), m + "/a.mp3\r\n" + m + "/Rock/b.mp3\r\n" + m + "/Rock/Artist/c.mp3\r\n");
    EXPECT_EQ(filesIn(form.settings.playlistDir), std::vector<std::string>{"Out.m3u"});

    // What was saved loads back to the same rows.
    form.songview2.clear();
    form.loadPlaylist(path);
    EXPECT_EQ(playlistRows(), kAll);

    form.songview2.clear();
    EXPECT_TRUE(form.saveList(path, form.songview2));
    EXPECT_EQ(readFile(path), "");
}

// With short file names asked for, a line is the path itself while its song exists and empty once it is gone.
TEST_F(PlaylistFile, ShortNamesAreThePathItself) {
    threeRows();
    form.settings.useShortFilenames = true;
    std::filesystem::remove(form.settings.musicFilesDir + "/Rock/b.mp3");
    const std::string path = form.settings.playlistDir + "/Short.m3u";
    form.saveList(path, form.songview2);
    const std::string& m = form.settings.musicFilesDir;
    EXPECT_EQ(readFile(path), m + "/a.mp3\r\n\r\n" + m + "/Rock/Artist/c.mp3\r\n");
}

// Keys that do not run Key0, Key1, ... without a gap fail before anything is written.
TEST_F(PlaylistFile, BrokenKeyOrderFailsWithoutWriting) {
    const std::pair<const char*, const char*> changes[] = {
        {"Key1", nullptr}, {"Key1", "Key01"}, {"Key2", "Key3"}, {"Key1", "Key-1"}, {"Key0", "key0"}};
    const std::string path = list("Keep.m3u", "old\r\n");
    for (const auto& [from, to] : changes) {
        form.songview2.clear();
        threeRows();
        SongRow* row = form.songview2.find(from);
        if (to)
            form.songview2.setKey(row, to);
        else
            form.songview2.remove(row);
        try {
            form.saveList(path, form.songview2);
            ADD_FAILURE() << "saved with " << from << " as " << (to ? to : "gone");
        } catch (const AppError& e) {
            EXPECT_EQ(e.number(), 35601);
        }
        EXPECT_EQ(readFile(path), "old\r\n");
        EXPECT_EQ(filesIn(form.settings.playlistDir), std::vector<std::string>{"Keep.m3u"});
    }
}

// At a symbolic link the link stays and its target gets the new content, keeping its permissions.
TEST_F(PlaylistFile, SavesThroughALinkKeepingPermissions) {
    threeRows();
    const std::string real = dir.file("elsewhere/Real.m3u");
    writeFile(real, "old\r\n");
    ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
    const std::string linkPath = form.settings.playlistDir + "/Linked.m3u";
    ASSERT_EQ(::symlink(real.c_str(), linkPath.c_str()), 0);
    form.saveList(linkPath, form.songview2);
    EXPECT_TRUE(std::filesystem::is_symlink(linkPath));
    EXPECT_EQ(readFile(real).substr(0, form.settings.musicFilesDir.size()), form.settings.musicFilesDir);
    struct stat st {};
    ASSERT_EQ(::stat(real.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(filesIn(dir.file("elsewhere")), std::vector<std::string>{"Real.m3u"});
}

// A write that the file system refuses raises the error, leaves the old playlist byte-identical and no
// temporary file: a size limit cuts the write short in a child process, a folder stands where the file
// should be, or the folder is missing.
TEST_F(PlaylistFile, FailedSaveLeavesTheOldFile) {
    // Enough rows that the limit falls in the middle of the write.
    for (int i = 0; i < 200; ++i)
        form.addItem("a.mp3", "", form.songview2, RowOptions::playlist(), i, nullptr);
    const std::string old = std::string(3000, 'o') + "\r\n";
    const std::string path = list("Big.m3u", old);

    const int status = underFileSizeLimit(4096, [&] {
        try {
            form.saveList(path, form.songview2);
        } catch (const AppError& e) {
            return e.number() == EFBIG;
        }
        return false;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(readFile(path), old);
    EXPECT_EQ(filesIn(form.settings.playlistDir), std::vector<std::string>{"Big.m3u"});

    std::filesystem::create_directories(form.settings.playlistDir + "/Folder.m3u/inside");
    EXPECT_THROW(form.saveList(form.settings.playlistDir + "/Folder.m3u", form.songview2), AppError);
    EXPECT_TRUE(std::filesystem::is_directory(form.settings.playlistDir + "/Folder.m3u/inside"));
    EXPECT_EQ(filesIn(form.settings.playlistDir), (std::vector<std::string>{"Big.m3u", "Folder.m3u"}));

    try {
        form.saveList(dir.file("nowhere/X.m3u"), form.songview2);
        FAIL() << "saved into a missing folder";
    } catch (const AppError& e) {
        EXPECT_EQ(e.number(), ENOENT);
    }
}

} // namespace
