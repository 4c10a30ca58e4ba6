#include "ChildProcess.h"
#include "CommandFixture.h"

#include <algorithm>
#include <filesystem>
#include <grp.h>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace tunedeck;
using namespace tunedeck::test;

namespace {

namespace fs = std::filesystem;

const std::string kBom = "\xEF\xBB\xBF";
const std::string kWarning =
    "Warning: Playlists that name this song are updated.\r\rAre you sure you want to rename this song?";
const std::string kFailureLead =
    "The song 'My Song.mp3' was renamed to 'Renamed.mp3', and 4 playlist(s) were "
    "updated, but these playlists could not be changed and still name the old "
    "file:\r\r";

// A playlist before and after "Jazz/My Song.mp3" is renamed to "Jazz/Renamed.mp3"; "$M" is the songs
// directory, "$D" the folder above it.
struct Listed {
    const char* file;
    std::string before;
    std::string after; // "" for a file that must stay byte for byte
};

const std::vector<Listed> kPlaylists = {
    {"Absolute.m3u", "$M/Jazz/My Song.mp3\r\n$M/a.mp3\r\n", "$M/Jazz/Renamed.mp3\r\n$M/a.mp3\r\n"},
    {"Relative.m3u8", "#EXTM3U\n#EXTINF:1,x\n../music/Jazz/My Song.mp3\n# note\n",
     "#EXTM3U\n#EXTINF:1,x\n../music/Jazz/Renamed.mp3\n# note\n"},
    {"Url.m3u", kBom + "file://$M/Jazz/My%20Song.mp3\r\nfile://localhost$M/a.mp3",
     kBom + "file://$M/Jazz/Renamed.mp3\r\nfile://localhost$M/a.mp3"},
    // Named twice, once through a folder spelt the long way; "my song" is another file.
    {"Twice.m3u", "$M/Jazz/../Jazz/My Song.mp3\r$M/Jazz/my song.mp3\r../music/Jazz/My Song.mp3\r",
     "$M/Jazz/../Jazz/Renamed.mp3\r$M/Jazz/my song.mp3\r../music/Jazz/Renamed.mp3\r"},
    {"Other.m3u", "$M/a.mp3\r\n", ""},
    // The same name in another folder is another song.
    {"Outside.m3u", "$D/elsewhere/Jazz/My Song.mp3\r\n../music/a.mp3\r\n", ""},
};

class RenameInPlaylists : public CommandFixture {
protected:
    RenameInPlaylists() {
        song("a.mp3");
        song("Jazz/My Song.mp3");
        song("Jazz/my song.mp3");
        song("../elsewhere/Jazz/My Song.mp3");
        for (const Listed& p : kPlaylists)
            writeFile(lists + "/" + p.file, expand(p.before));
    }

    std::string expand(const std::string& text) const {
        std::string out;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '$' && i + 1 < text.size() && (text[i + 1] == 'M' || text[i + 1] == 'D'))
                out += text[++i] == 'M' ? music : dir.str();
            else
                out += text[i];
        }
        return out;
    }

    // Renames "My Song" from the pane, as the end of an in-place edit does; true when the edit stands.
    bool rename(Pane pane) {
        ListView& list = pane == Pane::songview ? form.songview : form.songview2;
        SongRow* r = row(list, "My Song");
        if (!r)
            return false;
        list.setCurrent(r);
        focus(pane);
        bool cancel = false;
        std::string text = "Renamed";
        if (pane == Pane::songview)
            form.songview_AfterLabelEdit(cancel, text);
        else
            form.songview2_AfterLabelEdit(cancel, text);
        return !cancel;
    }

    void expectRewritten(const std::vector<std::string>& except = {}) {
        for (const Listed& p : kPlaylists) {
            if (std::find(except.begin(), except.end(), p.file) != except.end())
                continue;
            EXPECT_EQ(readFile(lists + "/" + p.file), expand(p.after.empty() ? p.before : p.after)) << p.file;
        }
    }

    std::vector<std::string> boxTexts() const {
        std::vector<std::string> out;
        for (const auto& box : platform.boxes)
            out.push_back(box.text);
        return out;
    }
};

class FromEitherList : public RenameInPlaylists, public ::testing::WithParamInterface<Pane> {};

// A rename from either list rewrites every playlist that names the song, each line in the form the other
// player wrote it, and leaves every other byte, and every playlist that does not name it, as it was.
TEST_P(FromEitherList, RewritesEveryPlaylistNamingTheSong) {
    build();
    // songview2 shows one of the playlists, whose rows are written back from the list.
    click(node(lists + "/Twice.m3u"));
    ASSERT_EQ(names(form.songview2), (std::vector<std::string>{"My Song", "my song", "My Song"}));
    struct stat untouched {};
    ASSERT_EQ(::stat((lists + "/Other.m3u").c_str(), &untouched), 0);
    platform.boxes.clear();

    ASSERT_TRUE(rename(GetParam()));

    EXPECT_EQ(boxTexts(), std::vector<std::string>{kWarning});
    EXPECT_TRUE(exists(music + "/Jazz/Renamed.mp3"));
    EXPECT_FALSE(exists(music + "/Jazz/My Song.mp3"));
    expectRewritten();
    EXPECT_EQ(names(form.songview2), (std::vector<std::string>{"Renamed", "my song", "Renamed"}));
    struct stat after {};
    ASSERT_EQ(::stat((lists + "/Other.m3u").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, untouched.st_ino) << "a playlist not naming the song was written";
    EXPECT_EQ(after.st_mtim.tv_nsec, untouched.st_mtim.tv_nsec);

    // Each playlist opened now shows the renamed song.
    for (const char* file : {"Absolute.m3u", "Relative.m3u8", "Url.m3u"}) {
        click(node(lists + "/" + file));
        EXPECT_EQ(names(form.songview2).front(), "Renamed") << file;
    }
}

INSTANTIATE_TEST_SUITE_P(Panes, FromEitherList, ::testing::Values(Pane::songview, Pane::songview2),
                         [](const auto& p) {
                             return std::string(p.param == Pane::songview ? "songview" : "songview2");
                         });

// Playlists that cannot be rewritten (one vanished, one with a folder in its place) are told of in one
// message after the rename, by name and with the reason, beside how many were updated; the rename and the
// other playlists stand.
TEST_F(RenameInPlaylists, UnwritablePlaylistsAreReportedOnce) {
    writeFile(lists + "/Vanished.m3u", expand("$M/Jazz/My Song.mp3\r\n"));
    writeFile(lists + "/Folder.m3u", expand("$M/Jazz/My Song.mp3\r\n"));
    build();
    fs::remove(lists + "/Vanished.m3u");
    fs::remove(lists + "/Folder.m3u");
    fs::create_directories(lists + "/Folder.m3u");
    platform.boxes.clear();

    ASSERT_TRUE(rename(Pane::songview));

    ASSERT_EQ(platform.boxes.size(), 2u);
    EXPECT_EQ(platform.boxes[0].text, kWarning);
    const auto& report = platform.boxes[1];
    EXPECT_EQ(report.icon, MsgIcon::Exclamation);
    EXPECT_EQ(report.buttons, MsgButtons::Ok);
    EXPECT_EQ(report.title, "Tunedeck");
    EXPECT_EQ(report.text, kFailureLead + "Folder: Is a directory\rVanished: No such file or directory");
    EXPECT_TRUE(exists(music + "/Jazz/Renamed.mp3"));
    EXPECT_EQ(row(form.songview, "Renamed")->key(), music + "/Jazz/Renamed.mp3");
    expectRewritten();
    EXPECT_FALSE(exists(lists + "/Vanished.m3u"));
    EXPECT_TRUE(fs::is_directory(lists + "/Folder.m3u"));
}

// A playlist its user may not write is left as it was and reported by name; run as an ordinary user,
// since root may write anything.
TEST_F(RenameInPlaylists, WriteProtectedPlaylistIsLeftAndReported) {
    writeFile(lists + "/Protected.m3u", expand("$M/Jazz/My Song.mp3\r\n"));
    build();
    constexpr uid_t kNobody = 65534;
    for (const auto& entry : fs::recursive_directory_iterator(dir.path()))
        ASSERT_EQ(::lchown(entry.path().c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::lchown(dir.str().c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::lchown((lists + "/Protected.m3u").c_str(), 0, 0), 0);
    ASSERT_EQ(::chmod((lists + "/Protected.m3u").c_str(), 0644), 0);

    const int status = inChild([&] {
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
            return false;
        if (!rename(Pane::songview) || platform.boxes.size() != 2)
            return false;
        const std::string& text = platform.boxes[1].text;
        return text == kFailureLead + "Protected: Permission denied";
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(readFile(lists + "/Protected.m3u"), expand("$M/Jazz/My Song.mp3\r\n"));
    EXPECT_TRUE(exists(music + "/Jazz/Renamed.mp3"));
    expectRewritten();
}

} // namespace
