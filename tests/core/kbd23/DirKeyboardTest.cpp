#include "CommandFixture.h"
#include "dialogs/frmDir.h"
#include "dialogs/frmOptions.h"

#include <filesystem>
#include <unistd.h>

using namespace tunedeck;
using namespace tunedeck::test;

namespace fs = std::filesystem;

namespace {

// The program started from the desktop runs in the user's home; the chooser must not fall back to it.
class InHome {
public:
    explicit InHome(const std::string& home) : before_(fs::current_path()) { fs::current_path(home); }
    ~InHome() { fs::current_path(before_); }
    InHome(const InHome&) = delete;
    InHome& operator=(const InHome&) = delete;

private:
    fs::path before_;
};

class Chooser : public CommandFixture {
protected:
    std::string home = dir.file("home");
    std::string rock = music + "/Rock";

    Chooser() {
        fs::create_directories(home + "/Documents");
        fs::create_directories(rock + "/Live");
        fs::create_directories(music + "/Jazz");
    }

    frmDir chooser{platform};
    int closes = 0;
    Connection listening = chooser.closeRequested.connect([this] { ++closes; });

    void open(const std::string& start) {
        chooser.Directory = start;
        chooser.Form_Load();
    }

    int line(const std::string& path) const {
        for (std::size_t i = 0; i < chooser.entries.size(); ++i)
            if (chooser.entries[i].path == path)
                return static_cast<int>(i);
        ADD_FAILURE() << "no line " << path;
        return -1;
    }
};

} // namespace

// At the first start the playlist folder is not made yet: "(choose)" then OK keeps it as the box showed
// it, and never puts the home folder the program runs in into the box.
TEST_F(Chooser, OkOnAFolderNotMadeYetKeepsIt) {
    InHome inHome(home);
    const std::string notYet = home + "/Playlists";
    form.settings.playlistDir = notYet;
    frmOptions options = form.optionsDialog();
    options.Form_Load();
    std::string shown;
    platform.onDir = [&](frmDir& d) {
        shown = d.lblPath;
        d.cmdOK_Click();
    };
    options.cmdChoosePlaylist_Click();
    EXPECT_EQ(shown, notYet);
    EXPECT_EQ(options.txtPlaylistDir, notYet);
    EXPECT_TRUE(platform.boxes.empty());
}

struct OkCase {
    const char* label;
    const char* start;  // under the fixture's folder
    const char* typed;  // into the path box before OK, or nullptr; "$" stands for the fixture's folder
    const char* chosen; // Directory after OK, under the fixture's folder; nullptr: the chooser stays open
};

class ChooserOk : public Chooser, public ::testing::WithParamInterface<OkCase> {};

// OK takes the folder the box shows, whatever line is highlighted: the opened one, a typed or pasted path
// that is there (tidied), or the start directory the list could not open; a path that is not there is
// reported and the chooser stays open with Directory untouched.
TEST_P(ChooserOk, TakesTheFolderTheBoxShows) {
    const OkCase& c = GetParam();
    const std::string root = dir.path().string();
    const auto under = [&](const std::string& text) {
        std::string out = text;
        if (const auto at = out.find('$'); at != std::string::npos)
            out.replace(at, 1, root);
        return out;
    };
    open(root + "/" + c.start);
    // A highlighted line other than the opened folder is never taken.
    chooser.Dir1_Click(0);
    if (c.typed)
        chooser.lblPath_Change(under(c.typed));
    chooser.cmdOK_Click();
    if (c.chosen) {
        EXPECT_EQ(closes, 1);
        EXPECT_EQ(chooser.Directory, root + "/" + c.chosen);
        EXPECT_TRUE(platform.boxes.empty());
    } else {
        EXPECT_EQ(closes, 0);
        EXPECT_EQ(chooser.Directory, root + "/" + c.start);
        ASSERT_EQ(platform.boxes.size(), 1u);
        EXPECT_EQ(platform.boxes[0].text, "The following error occured: 'Path not found'");
        EXPECT_EQ(chooser.lblPath, under(c.typed)) << "the typed text stays to be mended";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChooserOk,
    ::testing::Values(OkCase{"Opened", "music/Rock", nullptr, "music/Rock"},
                      OkCase{"NotMadeYet", "music/Later", nullptr, "music/Later"},
                      OkCase{"Typed", "music", "$/music/Rock/Live", "music/Rock/Live"},
                      OkCase{"PastedWithLineBreak", "music", "  $/music/Jazz/\n", "music/Jazz"},
                      OkCase{"TypedDotSegments", "music", "$/music/Rock/../Jazz", "music/Jazz"},
                      OkCase{"TypedMissing", "music", "$/music/Pop", nullptr},
                      OkCase{"TypedRelative", "music", "Rock", nullptr},
                      OkCase{"Emptied", "music", "", nullptr},
                      OkCase{"TypedAFile", "music", "$/music/Rock/../../program/temp.m3u", nullptr}),
    [](const auto& param) { return std::string(param.param.label); });

// The keys of the list: the arrows highlight, Enter (or Right) opens the highlighted folder, Left goes up to
// the parent, and the box follows every opened folder.
TEST_F(Chooser, KeysWalkTheFolders) {
    open(music);
    EXPECT_EQ(chooser.listIndex, line(music));
    chooser.Dir1_Click(line(rock));
    EXPECT_EQ(chooser.path, music) << "a highlight opens nothing";
    chooser.Dir1_Open();
    EXPECT_EQ(chooser.path, rock);
    EXPECT_EQ(chooser.lblPath, rock);
    chooser.Dir1_Click(line(rock + "/Live"));
    chooser.Dir1_Open();
    EXPECT_EQ(chooser.lblPath, rock + "/Live");
    chooser.Dir1_Up();
    chooser.Dir1_Up();
    EXPECT_EQ(chooser.path, music);
    EXPECT_EQ(chooser.entries[static_cast<std::size_t>(chooser.listIndex)].path, music);

    open("/");
    chooser.Dir1_Up();
    EXPECT_EQ(chooser.path, "/");
    EXPECT_TRUE(platform.boxes.empty());
    chooser.cmdOK_Click();
    EXPECT_EQ(chooser.Directory, "/");
}

// Enter in the path box opens a typed folder in the list; a path that is not there is reported and the
// list stays where it was.
TEST_F(Chooser, EnterInTheBoxOpensTheTypedFolder) {
    open(music);
    chooser.lblPath_Change(rock + "/Live/");
    chooser.lblPath_Enter();
    EXPECT_EQ(chooser.path, rock + "/Live");
    EXPECT_EQ(chooser.lblPath, rock + "/Live");
    EXPECT_EQ(closes, 0);

    chooser.lblPath_Change(rock + "/Gone");
    chooser.lblPath_Enter();
    EXPECT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(chooser.path, rock + "/Live");
    EXPECT_EQ(chooser.lblPath, rock + "/Gone");
}
