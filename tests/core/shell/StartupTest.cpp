#include "Form1.h"

#include "FakePlatform.h"
#include "TempDir.h"
#include "shell/SettingValues.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <sys/stat.h>

using namespace tunedeck;
using tunedeck::test::FakePlatform;
using tunedeck::test::readFile;
using tunedeck::test::TempDir;
using tunedeck::test::writeFile;

namespace {

// Notes what the user would see at the moments the window appears and the options dialog opens.
struct RecordingPlatform : FakePlatform {
    Form1* form = nullptr;
    struct Moment {
        bool panesVisible;
        int busyDepth;
        std::string panel1;
    };
    std::vector<Moment> atShow;
    std::vector<Moment> atOptions;
    // As the front end does, a window that appears gets a resize pass.
    bool resizeOnShow = false;

    Moment now() const { return {form->panes.panesVisible, busyDepth, form->StatusBar1.panelText(1)}; }
    void showMainWindow() override {
        FakePlatform::showMainWindow();
        atShow.push_back(now());
        if (resizeOnShow)
            form->Form_Resize();
    }
    void showModal(ModalDialog dialog) override {
        FakePlatform::showModal(dialog);
        if (std::holds_alternative<frmOptions*>(dialog))
            atOptions.push_back(now());
    }
};

struct Startup : testing::Test {
    TempDir dir;
    RecordingPlatform platform;
    std::string home = dir.file("home");
    std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";

    Startup() {
        platform.programDir = dir.file("bin");
        platform.configDir = dir.file("config");
        std::filesystem::create_directories(platform.programDir);
        ::setenv("HOME", home.c_str(), 1);
    }
    ~Startup() override { ::setenv("HOME", savedHome.c_str(), 1); }

    std::string ini() const { return dir.file("bin/tunedeck.ini"); }

    // Until the options dialog is built its entry point shows nothing, and only the rest can be checked.
    std::unique_ptr<Form1> load() {
        auto form = std::make_unique<Form1>(platform);
        platform.form = form.get();
        EXPECT_TRUE(form->Form_Load());
        return form;
    }
};

} // namespace

namespace {

struct MusicFolderCase {
    const char* what;
    std::string desktop;  // what the desktop names, under the home; "-" for nothing
    std::string expected; // under the home
};

// Failures name the case.
inline void PrintTo(const MusicFolderCase& c, std::ostream* os) {
    *os << c.what;
}

class DefaultSongsFolder : public Startup, public testing::WithParamInterface<MusicFolderCase> {};

} // namespace

// Without settings the songs folder is the desktop's music folder; when the desktop names none, or names
// the home itself (xdg-user-dirs' way of switching a folder off), it is ~/Music.
TEST_P(DefaultSongsFolder, FollowsTheDesktop) {
    const MusicFolderCase& c = GetParam();
    platform.musicDir = c.desktop == "-" ? "" : home + c.desktop;
    auto form = load();
    EXPECT_EQ(form->settings.musicFilesDir, home + c.expected);
}

INSTANTIATE_TEST_SUITE_P(Answers, DefaultSongsFolder,
                         testing::Values(MusicFolderCase{"Named", "/Musik", "/Musik"},
                                         MusicFolderCase{"TrailingSeparator", "/Musik/", "/Musik"},
                                         MusicFolderCase{"None", "-", "/Music"},
                                         MusicFolderCase{"TheHome", "", "/Music"},
                                         MusicFolderCase{"TheHomeWithSeparator", "/", "/Music"}),
                         [](const auto& param) { return std::string(param.param.what); });

// A settings file's songs folder wins over the desktop's.
TEST_F(Startup, SettingsWinOverTheDesktopsMusicFolder) {
    platform.musicDir = home + "/Musik";
    writeFile(ini(), "[Options]\nSongs Directory=/srv/songs\n");
    auto form = load();
    EXPECT_EQ(form->settings.musicFilesDir, "/srv/songs");
}

namespace {

struct EmptyFolderCase {
    const char* what;
    const char* options; // the [Options] lines after Setup
};

inline void PrintTo(const EmptyFolderCase& c, std::ostream* os) {
    *os << c.what;
}

class EmptyFolders : public Startup, public testing::WithParamInterface<EmptyFolderCase> {};

} // namespace

// An empty or blank folder line, as an older version wrote for the root, means no folder set: the start
// uses the default folders, never the root of the machine.
TEST_P(EmptyFolders, MeanTheDefaultFolders) {
    const EmptyFolderCase& c = GetParam();
    writeFile(ini(), std::string("[Options]\r\nSetup=Yes\r\n") + c.options);
    auto form = load();
    EXPECT_EQ(form->settings.musicFilesDir, home + "/Music");
    EXPECT_EQ(form->settings.playlistDir, home + "/Playlists");
    EXPECT_EQ(form->songview.count(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EmptyFolders,
    testing::Values(EmptyFolderCase{"BothEmpty", "Songs Directory=\r\nPlaylist Directory=\r\n"},
                    EmptyFolderCase{"BothBlank", "Songs Directory=   \r\nPlaylist Directory=\t\r\n"},
                    EmptyFolderCase{"EmptyAtTheEnd", "Playlist Directory=\r\nSongs Directory="}),
    [](const auto& param) { return std::string(param.param.what); });

// The root as songs or playlist folder is written as "/" and reads back as the root; an empty line would
// read as no folder set.
TEST_F(Startup, RootFolderIsWrittenAsASeparator) {
    auto form = load();
    form->settings.musicFilesDir = "";
    form->settings.playlistDir = "";
    form->Form_Unload();
    const std::string text = readFile(ini());
    EXPECT_NE(text.find("\nSongs Directory=/\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nPlaylist Directory=/\n"), std::string::npos) << text;
    for (const char* key : {"Songs Directory", "Playlist Directory"})
        EXPECT_EQ(folderSetting(form->readSetting("Options", key, "unset"), "unset"), "") << key;
}

namespace {

struct SettingsFileCase {
    const char* what;
    std::string text;
    std::string eol; // the end of the file's lines
};

inline void PrintTo(const SettingsFileCase& c, std::ostream* os) {
    *os << c.what;
}

class SettingsFiles : public Startup, public testing::WithParamInterface<SettingsFileCase> {};

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

} // namespace

// Settings files as editors leave them are read whole, a byte-order mark or a last line ended by CR alone
// included, and a shutdown rewrites them keeping the mark, the one [Options] section and every line it
// does not write byte for byte; the next start reads the same values.
TEST_P(SettingsFiles, AreReadWholeAndRewrittenInPlace) {
    const SettingsFileCase& c = GetParam();
    writeFile(ini(), c.text);
    for (int start = 0; start < 2; ++start) {
        auto form = load();
        EXPECT_EQ(form->window.caption, "Jazz") << "start " << start;
        EXPECT_TRUE(form->settings.useShortFilenames) << "start " << start;
        EXPECT_EQ(platform.optionsShown, 0) << "start " << start;
        form->Form_Unload();
        const std::string text = readFile(ini());
        const std::string first = c.text.substr(0, c.text.find("[Options]") + 9) + c.eol;
        EXPECT_EQ(text.substr(0, first.size()), first) << text;
        EXPECT_EQ(occurrences(text, "[Options]"), 1u) << text;
        EXPECT_EQ(occurrences(text, "\xEF\xBB\xBF"), occurrences(c.text, "\xEF\xBB\xBF")) << text;
        EXPECT_EQ(occurrences(text, "; typed by hand" + c.eol), 1u) << text;
        EXPECT_EQ(occurrences(text, "Caption=Jazz" + c.eol), 1u) << text;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsFiles,
    testing::Values(
        SettingsFileCase{"MarkAndCrLf",
                         "\xEF\xBB\xBF[Options]\r\nCaption=Jazz\r\nSetup=Yes\r\n; typed by hand\r\n"
                         "Use ShortFilenames=True\r\n",
                         "\r\n"},
        SettingsFileCase{
            "MarkAndLf",
            "\xEF\xBB\xBF[Options]\nCaption=Jazz\nSetup=Yes\n; typed by hand\nUse ShortFilenames=1\n", "\n"},
        SettingsFileCase{
            "LoneCrAtTheEnd",
            "[Options]\r\nCaption=Jazz\r\nSetup=Yes\r\n; typed by hand\r\nUse ShortFilenames=True\r", "\r\n"},
        SettingsFileCase{
            "MarkAndLoneCrAtTheEnd",
            "\xEF\xBB\xBF[Options]\nCaption=Jazz\nSetup=Yes\n; typed by hand\nUse ShortFilenames=True\r",
            "\n"},
        SettingsFileCase{"CrOnly",
                         "[Options]\rCaption=Jazz\rSetup=Yes\r; typed by hand\rUse ShortFilenames=True\r",
                         "\r"}),
    [](const auto& param) { return std::string(param.param.what); });

// Bounds saved on a screen that is gone open whole on the screen there is, in the normal state and as the
// bounds a maximised window is restored to, and the next shutdown saves them so.
TEST_F(Startup, BoundsFromAGoneScreenOpenOnTheScreenThereIs) {
    platform.screenAreas = {Rect{0, 0, 19200, 14400}};
    for (const char* state : {"0", "2"}) {
        writeFile(ini(), std::string("[Options]\nSetup=Yes\n[Window]\nWindowState=") + state +
                             "\nLeft=40000\nTop=-3000\nWidth=9000\nHeight=30000\n");
        auto form = load();
        EXPECT_EQ(form->window.left, 10200) << state;
        EXPECT_EQ(form->window.top, 0) << state;
        EXPECT_EQ(form->window.width, 9000) << state;
        EXPECT_EQ(form->window.height, 14400) << state;
        form->window.state = WindowState::Normal;
        form->Form_Unload();
        const std::string text = readFile(ini());
        for (const char* line : {"\nLeft=10200\n", "\nTop=0\n", "\nWidth=9000\n", "\nHeight=14400\n"})
            EXPECT_NE(text.find(line), std::string::npos) << line << text;
    }
}

// A first start without a settings file uses the defaults and the design geometry, shows the window with
// the panes hidden under "Loading...", then shows the panes and opens the options dialog; it writes
// nothing.
TEST_F(Startup, FirstStartUsesDefaults) {
    auto form = load();
    EXPECT_EQ(form->window.caption, "Music");
    EXPECT_EQ(form->settings.musicFilesDir, home + "/Music");
    EXPECT_EQ(form->settings.playlistDir, home + "/Playlists");
    EXPECT_FALSE(form->settings.useTag);
    EXPECT_FALSE(form->settings.useShortFilenames);
    EXPECT_EQ(form->settings.bitRate, 112);
    EXPECT_FALSE(form->clipboard.full);

    EXPECT_EQ(form->window.state, WindowState::Normal);
    EXPECT_EQ(form->window.left, 1392);
    EXPECT_EQ(form->window.top, 1800);
    EXPECT_EQ(form->window.width, 7260);
    EXPECT_EQ(form->window.height, 6432);
    // The design split: songview 2472 high, the tree 2172 wide.
    EXPECT_EQ(form->panes.playlistview, (Rect{0, 2502, 2172, 2352}));
    EXPECT_EQ(form->panes.songview2.top, 2502);
    EXPECT_EQ(form->panes.songview2.left, 2202);
    EXPECT_EQ(form->panes.songview.top, 0);
    EXPECT_EQ(form->panes.songview.left, 0);

    ASSERT_EQ(platform.atShow.size(), 1u);
    EXPECT_FALSE(platform.atShow[0].panesVisible);
    EXPECT_EQ(platform.atShow[0].busyDepth, 1);
    EXPECT_EQ(platform.atShow[0].panel1, "Loading...");
    EXPECT_TRUE(form->panes.panesVisible);
    EXPECT_EQ(platform.busyDepth, 0);
    ASSERT_EQ(platform.atOptions.size(), 1u);
    EXPECT_TRUE(platform.atOptions[0].panesVisible);
    EXPECT_EQ(platform.atOptions[0].busyDepth, 0);
    EXPECT_GE(platform.doEventsCalls, 6);
    EXPECT_FALSE(std::filesystem::exists(ini()));
}

// A second instance hands over to the first and ends: no window, no busy pointer, nothing written.
TEST_F(Startup, SecondInstanceEndsAtOnce) {
    const std::string before = "[Options]\r\nCaption=Jazz\r\nSetup=no\r\n";
    writeFile(ini(), before);
    platform.otherInstance = true;
    Form1 form(platform);
    platform.form = &form;
    EXPECT_FALSE(form.Form_Load());
    EXPECT_EQ(platform.activations, 1);
    EXPECT_EQ(platform.windowShown, 0);
    EXPECT_EQ(platform.busyDepth, 0);
    EXPECT_EQ(platform.optionsShown, 0);
    EXPECT_FALSE(form.panes.panesVisible);
    EXPECT_EQ(readFile(ini()), before);
}

namespace {

struct SetupCase {
    const char* file;
    bool opensOptions;
};

class FirstStart : public Startup, public testing::WithParamInterface<SetupCase> {};

} // namespace

// Only a "Setup" of exactly "no", or none at all, opens the options dialog.
TEST_P(FirstStart, OpensOptionsOnlyForExactlyNo) {
    writeFile(ini(), GetParam().file);
    load();
    EXPECT_EQ(platform.optionsShown, GetParam().opensOptions ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, FirstStart,
                         testing::Values(SetupCase{"", true}, SetupCase{"[Options]\nSetup=no\n", true},
                                         SetupCase{"[Options]\nSetup=  no \n", true},
                                         SetupCase{"[Options]\nSetup=No\n", false},
                                         SetupCase{"[Options]\nSetup=NO\n", false},
                                         SetupCase{"[Options]\nSetup=\n", false},
                                         SetupCase{"[Options]\nSetup=Yes\n", false}));

// Saved values are read in their forms: trimmed texts, Booleans as words or numbers, rounded whole
// numbers, bounds with their fraction.
TEST_F(Startup, ReadsSavedValues) {
    writeFile(ini(), "[Options]\r\n"
                     "Caption=  Jazz Corner  \r\n"
                     "Setup=Yes\r\n"
                     "Songs Directory= /srv/music/ \r\n"
                     "Playlist Directory=/srv/lists\r\n"
                     "Use ShortFilenames=TRUE\r\n"
                     "[Mpeg3]\r\n"
                     "UseTag=1\r\n"
                     "Bitrate=128kbps\r\n"
                     "[Window]\r\n"
                     "MiddleX=3000.5\r\n"
                     "MiddleY=1001.5\r\n"
                     "WindowState=2\r\n"
                     "Left=100.25\r\n"
                     "Top=-40\r\n"
                     "Width=9000.5\r\n"
                     "Height=8000\r\n");
    auto form = load();
    EXPECT_EQ(form->window.caption, "Jazz Corner");
    EXPECT_EQ(form->settings.musicFilesDir, "/srv/music/"); // used exactly as read
    EXPECT_EQ(form->settings.playlistDir, "/srv/lists");
    EXPECT_TRUE(form->settings.useShortFilenames);
    EXPECT_TRUE(form->settings.useTag);
    EXPECT_EQ(form->settings.bitRate, 128);
    EXPECT_EQ(form->panes.songview2.left, 3030); // 3000.5 rounds to the even 3000
    EXPECT_EQ(form->panes.playlistview.width, 3000);
    EXPECT_EQ(form->panes.playlistview.top, 1032); // 1001.5 rounds to the even 1002
    EXPECT_EQ(form->panes.songview2.top, 1032);
    EXPECT_EQ(form->window.state, WindowState::Maximized);
    EXPECT_EQ(form->window.left, 100.25);
    EXPECT_EQ(form->window.top, -40);
    EXPECT_EQ(form->window.width, 9000.5);
    EXPECT_EQ(form->window.height, 8000);
    EXPECT_EQ(platform.optionsShown, 0);
}

namespace {

struct NumberCase {
    const char* bitrate;
    int expectedBitRate;
    const char* windowState;
    WindowState expectedState;
};

class StartupNumbers : public Startup, public testing::WithParamInterface<NumberCase> {};

} // namespace

// A bitrate of 0 or less, or one outside 16 bits, becomes 112; a window state that is no state keeps the
// current one.
TEST_P(StartupNumbers, ReplacesUnusableNumbers) {
    const NumberCase& c = GetParam();
    writeFile(ini(), std::string("[Mpeg3]\nBitrate=") + c.bitrate +
                         "\n[Window]\nWindowState=" + c.windowState + "\n");
    auto form = load();
    EXPECT_EQ(form->settings.bitRate, c.expectedBitRate);
    EXPECT_EQ(form->window.state, c.expectedState);
}

INSTANTIATE_TEST_SUITE_P(Cases, StartupNumbers,
                         testing::Values(NumberCase{"", 112, "", WindowState::Normal},
                                         NumberCase{"0", 112, "0", WindowState::Normal},
                                         NumberCase{"-64", 112, "2.4", WindowState::Maximized},
                                         NumberCase{"128.5", 128, "1", WindowState::Minimized},
                                         NumberCase{"129.5", 130, "3", WindowState::Normal},
                                         NumberCase{"32767", 32767, "-1", WindowState::Normal},
                                         NumberCase{"40000", 112, "70000", WindowState::Normal}));

// Window bounds too large for the layout's arithmetic count as missing, one by one.
TEST_F(Startup, OverflowingBoundsCountAsMissing) {
    writeFile(ini(), "[Options]\nSetup=Yes\n[Window]\nLeft=-1e12\nTop=1e300\nWidth=9000\nHeight=3e9\n");
    auto form = load();
    EXPECT_EQ(form->window.left, 1392);
    EXPECT_EQ(form->window.top, 1800);
    EXPECT_EQ(form->window.width, 9000);
    EXPECT_EQ(form->window.height, 6432);
}

// One shutdown into a fresh file writes [Options], [Mpeg3] and [Window] in that order, with the keys in
// the order they are first written.
TEST_F(Startup, ShutdownWritesFreshFileInOrder) {
    auto form = load();
    form->window.caption = "My Music";
    form->settings.useTag = true;
    form->settings.bitRate = 128;
    form->window.left = 1392.5;
    form->panes.songview2.left = 2530;
    form->panes.playlistview.top = 2030;
    form->Form_Unload();
    EXPECT_EQ(readFile(ini()), "[Options]\n"
                               "Setup=Yes\n"
                               "Caption=My Music\n"
                               "Songs Directory=" +
                                   home +
                                   "/Music\n"
                                   "Playlist Directory=" +
                                   home +
                                   "/Playlists\n"
                                   "Use ShortFilenames=False\n"
                                   "[Mpeg3]\n"
                                   "UseTag=True\n"
                                   "Bitrate=128\n"
                                   "[Window]\n"
                                   "MiddleX=2500\n"
                                   "MiddleY=2000\n"
                                   "WindowState=0\n"
                                   "Width=7260\n"
                                   "Height=6432\n"
                                   "Left=1392.5\n"
                                   "Top=1800\n");
    EXPECT_TRUE(platform.boxes.empty());
}

namespace {

struct ShutdownCase {
    const char* name;
    WindowState state;
    const char* window; // the [Window] section written
};

class ShutdownState : public Startup, public testing::WithParamInterface<ShutdownCase> {};

} // namespace

// Maximised, the state is written and the saved bounds stay; minimised, the state and the bounds stay.
TEST_P(ShutdownState, KeepsBoundsOutsideNormalState) {
    writeFile(ini(),
              "[Options]\nSetup=Yes\n[Window]\nWindowState=0\nLeft=10\nTop=20\nWidth=3000\nHeight=4000\n"
              "MiddleX=900\nMiddleY=1000\n");
    auto form = load();
    form->window.state = GetParam().state;
    form->window.left = 0;
    form->window.width = 20000;
    form->Form_Unload();
    const std::string text = readFile(ini());
    const std::size_t start = text.find("[Window]");
    ASSERT_NE(start, std::string::npos);
    EXPECT_EQ(text.substr(start, text.find('[', start + 1) - start), GetParam().window);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShutdownState,
    testing::Values(ShutdownCase{"Maximized", WindowState::Maximized,
                                 "[Window]\nWindowState=2\nLeft=10\nTop=20\nWidth=3000\nHeight=4000\n"
                                 "MiddleX=900\nMiddleY=1000\n"},
                    ShutdownCase{"Minimized", WindowState::Minimized,
                                 "[Window]\nWindowState=0\nLeft=10\nTop=20\nWidth=3000\nHeight=4000\n"
                                 "MiddleX=900\nMiddleY=1000\n"},
                    ShutdownCase{"Normal", WindowState::Normal,
                                 "[Window]\nWindowState=0\nLeft=0\nTop=20\nWidth=20000\nHeight=4000\n"
                                 "MiddleX=900\nMiddleY=1000\n"}),
    [](const auto& p) { return std::string(p.param.name); });

// The split and a caption with blanks around it saved at shutdown come back at the next start (the
// caption trimmed), and a maximised shutdown reopens maximised with the bounds of the last normal one.
TEST_F(Startup, SplitAndStateSurviveARestart) {
    {
        auto form = load();
        form->window.clientWidthPx = 600;
        form->window.clientHeightPx = 420;
        form->window.statusBarHeightPx = 20;
        form->Form_Resize();
        int y = 3300;
        form->placeHorizontalSplitter(y);
        int x = 4100;
        form->placeVerticalSplitter(x);
        form->window.width = 9990;
        form->window.caption = "  Jazz Corner  ";
        form->Form_Unload();
    }
    {
        auto form = load();
        EXPECT_EQ(form->panes.playlistview.top, 3330);
        EXPECT_EQ(form->panes.songview2.top, 3330);
        EXPECT_EQ(form->panes.songview2.left, 4130);
        EXPECT_EQ(form->window.width, 9990);
        EXPECT_EQ(form->window.caption, "Jazz Corner");
        form->window.state = WindowState::Maximized;
        form->window.width = 30000;
        form->Form_Unload();
    }
    auto form = load();
    EXPECT_EQ(form->window.state, WindowState::Maximized);
    EXPECT_EQ(form->window.width, 9990);
}

// A second shutdown with nothing new leaves the file as the first one wrote it, not even replaced; one
// with a change replaces it.
TEST_F(Startup, ShutdownWithNothingNewLeavesTheFile) {
    auto form = load();
    form->Form_Unload();
    const auto fileId = [this] {
        struct stat st {};
        EXPECT_EQ(::stat(ini().c_str(), &st), 0);
        return st.st_ino;
    };
    const ino_t first = fileId();
    const std::string written = readFile(ini());
    form->Form_Unload();
    EXPECT_EQ(fileId(), first);
    EXPECT_EQ(readFile(ini()), written);

    form->window.caption = "Other";
    form->Form_Unload();
    EXPECT_NE(fileId(), first);
    EXPECT_NE(readFile(ini()).find("Caption=Other\n"), std::string::npos);
}

// A shutdown whose file cannot be replaced reports nothing and leaves what stands there.
TEST_F(Startup, ShutdownThatCannotWriteIsSilent) {
    auto form = load();
    std::filesystem::create_directory(ini());
    form->Form_Unload();
    EXPECT_TRUE(platform.boxes.empty());
    EXPECT_TRUE(std::filesystem::is_directory(ini()));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(platform.programDir),
                            std::filesystem::directory_iterator()),
              1);
}

// File > Exit only asks the window to close; the close event then runs the shutdown.
TEST_F(Startup, ExitClosesTheWindow) {
    auto form = load();
    form->itemexit_Click();
    EXPECT_EQ(platform.closeRequests, 1);
    EXPECT_FALSE(std::filesystem::exists(ini()));
}

namespace {

class LongFolders : public Startup, public testing::WithParamInterface<std::size_t> {};

// A path of `length` characters under `base`, made of folder names no longer than a file system allows.
std::string deepFolder(const std::string& base, std::size_t length, char letter) {
    std::string path = base;
    while (path.size() + 101 < length)
        path += "/" + std::string(100, letter);
    path += "/" + std::string(length - path.size() - 1, letter);
    return path;
}

} // namespace

// Folder paths longer than the 254 characters a caption keeps are read whole at start-up and written back
// whole at shutdown; a caption as long is cut to 254.
TEST_P(LongFolders, StayWholeThroughARestart) {
    const std::string songs = deepFolder(dir.file("s"), GetParam(), 'm');
    const std::string lists = deepFolder(dir.file("p"), GetParam(), 'l');
    ASSERT_EQ(songs.size(), GetParam());
    const std::string caption(GetParam(), 'c');
    writeFile(ini(), "[Options]\r\nSetup=Yes\r\nCaption=" + caption + "\r\nSongs Directory=" + songs +
                         "\r\nPlaylist Directory=" + lists + "\r\n");
    auto form = load();
    EXPECT_EQ(form->settings.musicFilesDir, songs);
    EXPECT_EQ(form->settings.playlistDir, lists);
    EXPECT_EQ(form->window.caption, std::string(254, 'c'));
    form->Form_Unload();
    const std::string text = readFile(ini());
    EXPECT_NE(text.find("\r\nSongs Directory=" + songs + "\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\nPlaylist Directory=" + lists + "\r\n"), std::string::npos);
    EXPECT_EQ(load()->settings.musicFilesDir, songs);
}

INSTANTIATE_TEST_SUITE_P(Lengths, LongFolders, testing::Values(255u, 1001u, 4000u));

namespace {

struct SplitCase {
    const char* name;
    int clientWidthPx, clientHeightPx; // status bar of 20 pixels included, 15 twips a pixel
    const char* middleX;
    const char* middleY;
    int x, y; // the split the window opens with
};

class SplitStart : public Startup {
protected:
    std::unique_ptr<Form1> loadIn(int widthPx, int heightPx) {
        auto form = std::make_unique<Form1>(platform);
        platform.form = form.get();
        platform.resizeOnShow = true;
        form->window.clientWidthPx = widthPx;
        form->window.clientHeightPx = heightPx;
        form->window.statusBarHeightPx = 20;
        EXPECT_TRUE(form->Form_Load());
        return form;
    }
};

class SavedSplit : public SplitStart, public testing::WithParamInterface<SplitCase> {};

bool inside(const Rect& r, int w, int h) {
    return r.width > 0 && r.height > 0 && r.left >= 0 && r.top >= 0 && r.left + r.width <= w &&
           r.top + r.height <= h;
}

// Whether some of `gap` lies over `bar` inside the client area: where the pointer can grab the bar.
bool grabbable(const Rect& bar, const Rect& gap) {
    const int left = std::max(bar.left, gap.left);
    const int right = std::min(bar.left + bar.width, gap.left + gap.width);
    const int top = std::max(bar.top, gap.top);
    const int bottom = std::min(bar.top + bar.height, gap.top + gap.height);
    return left < right && top < bottom;
}

// Every pane shows inside the client area, and both gaps show with their grab bar under them.
void expectReachable(const Form1& form) {
    const int w = form.clientWidth();
    const int h = form.clientHeight();
    const PaneGeometry& p = form.panes;
    EXPECT_TRUE(inside(p.songview, w, h)) << "songview";
    EXPECT_TRUE(inside(p.playlistview, w, h)) << "playlistview";
    EXPECT_TRUE(inside(p.songview2, w, h)) << "songview2";
    const int x = p.playlistview.width;
    const int y = p.songview.height;
    const Rect horizontalGap{0, y, w, p.playlistview.top - y};
    const Rect verticalGap{x, p.playlistview.top, p.songview2.left - x, h - p.playlistview.top};
    EXPECT_TRUE(inside(horizontalGap, w, h) && grabbable(p.imgSplitter, horizontalGap)) << "imgSplitter";
    EXPECT_TRUE(inside(verticalGap, w, h) && grabbable(p.imgSplitter2, verticalGap)) << "imgSplitter2";
}

} // namespace

// A saved split that does not fit the window it opens in (from a larger screen, or out of range) is
// brought within the bounds a drag keeps, so every pane and both splitters can be reached; a split that
// fits stays as saved, and a number too large for the layout counts as missing. Shutdown saves the split
// the window shows.
TEST_P(SavedSplit, FitsTheWindowItOpensIn) {
    const SplitCase& c = GetParam();
    writeFile(ini(), std::string("[Options]\nSetup=Yes\n[Window]\nMiddleX=") + c.middleX +
                         "\nMiddleY=" + c.middleY + "\n");
    auto form = loadIn(c.clientWidthPx, c.clientHeightPx);
    EXPECT_EQ(form->panes.playlistview.width, c.x);
    EXPECT_EQ(form->panes.songview2.left, c.x + 30);
    EXPECT_EQ(form->panes.songview.height, c.y);
    EXPECT_EQ(form->panes.playlistview.top, c.y + 30);
    EXPECT_EQ(form->panes.songview2.top, c.y + 30);
    expectReachable(*form);

    form->Form_Unload();
    const std::string text = readFile(ini());
    EXPECT_NE(text.find("MiddleX=" + std::to_string(c.x) + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find("MiddleY=" + std::to_string(c.y) + "\n"), std::string::npos) << text;
}

// Client areas: 600 x 420 pixels is 9000 x 6000 twips above the status bar; 92 x 52 pixels is the
// smallest window's, 1380 x 480.
INSTANTIATE_TEST_SUITE_P(
    Cases, SavedSplit,
    testing::Values(SplitCase{"FitsAsSaved", 600, 420, "3000", "2000", 3000, 2000},
                    SplitCase{"WideScreenBeyond16Bits", 4000, 420, "40000", "2000", 40000, 2000},
                    SplitCase{"XFromAWiderScreen", 600, 420, "60000", "2000", 8500, 2000},
                    SplitCase{"YFromATallerScreen", 600, 420, "2500", "40000", 2500, 5500},
                    SplitCase{"BothJustPastTheEdge", 600, 420, "8990", "5980", 8500, 5500},
                    SplitCase{"BothHuge", 600, 420, "500000000", "1e8", 8500, 5500},
                    SplitCase{"NegativeAndZero", 600, 420, "-5000", "0", 500, 500},
                    SplitCase{"SmallestWindow", 92, 52, "20000", "20000", 880, 225},
                    SplitCase{"OverflowCountsAsMissing", 600, 420, "3e9", "1e300", 2172, 2472},
                    SplitCase{"JustPastTheLayoutLimit", 600, 420, "536870912", "-536870912", 2172, 2472},
                    SplitCase{"OverflowInASmallWindow", 92, 52, "2147483647", "-2147483648", 880, 225}),
    [](const auto& p) { return std::string(p.param.name); });

// A window saved on a larger screen and made smaller to fit the screen there is keeps its split in
// proportion: a third of the width, four tenths of the height here.
TEST_F(SplitStart, SplitFromALargerScreenKeepsItsShare) {
    platform.screenAreas = {Rect{0, 0, 19200, 12000}};
    writeFile(ini(), "[Options]\nSetup=Yes\n[Window]\nMiddleX=20000\nMiddleY=10000\nLeft=0\nTop=0\n"
                     "Width=57600\nHeight=30000\n");
    auto form = loadIn(1280, 780);
    EXPECT_EQ(form->window.width, 19200);
    EXPECT_EQ(form->window.height, 12000);
    EXPECT_EQ(form->panes.playlistview.width, 6667);
    EXPECT_EQ(form->panes.songview2.left, 6697);
    EXPECT_EQ(form->panes.songview.height, 4000);
    EXPECT_EQ(form->panes.playlistview.top, 4030);
    expectReachable(*form);
}

// A window that opens minimised fits the saved split at its first restore; after that, the split is the
// user's again: a window shrunk and widened back keeps it.
TEST_F(SplitStart, MinimisedWindowFitsAtRestoreOnly) {
    writeFile(ini(), "[Options]\nSetup=Yes\n[Window]\nWindowState=1\nMiddleX=60000\nMiddleY=40000\n");
    auto form = loadIn(600, 420);
    EXPECT_EQ(form->panes.songview2.left, 60030);
    form->window.state = WindowState::Normal;
    form->Form_Resize();
    EXPECT_EQ(form->panes.playlistview.width, 8500);
    EXPECT_EQ(form->panes.songview.height, 5500);
    expectReachable(*form);

    form->window.clientWidthPx = 300;
    form->Form_Resize();
    EXPECT_EQ(form->panes.songview2.left, 8530);
    form->window.clientWidthPx = 600;
    form->Form_Resize();
    EXPECT_EQ(form->panes.playlistview.width, 8500);
    expectReachable(*form);
}
