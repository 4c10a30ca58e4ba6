#include "dialogs/frmDir.h"
#include "dialogs/frmOptions.h"

#include "FakePlatform.h"
#include "Form1.h"
#include "TempDir.h"

#include <functional>
#include <gtest/gtest.h>

using namespace tunedeck;
using tunedeck::test::FakePlatform;
using tunedeck::test::TempDir;

struct BitrateCase {
    const char* text;
    int expected; // the bitrate after OK, starting from 112
};

void PrintTo(const BitrateCase& c, std::ostream* os) {
    *os << '"' << c.text << '"';
}

class BitrateText : public ::testing::TestWithParam<BitrateCase> {};

// The typed default bitrate is taken by its leading number, rounded half to even, and only inside 1..999.
TEST_P(BitrateText, OkTakesOrIgnoresIt) {
    FakePlatform platform;
    Form1 form(platform);
    form.settings.bitRate = 112;
    frmOptions dialog = form.optionsDialog();
    dialog.Form_Load();
    dialog.txtBitrate = GetParam().text;
    dialog.cmdOK_Click();
    EXPECT_EQ(form.settings.bitRate, GetParam().expected);
    EXPECT_TRUE(platform.boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BitrateText,
    ::testing::Values(BitrateCase{"128", 128}, BitrateCase{"128kbps", 128}, BitrateCase{"  96", 96},
                      BitrateCase{"127.5", 128}, BitrateCase{"128.5", 128}, BitrateCase{"0", 112},
                      BitrateCase{"-5", 112}, BitrateCase{"1000", 112}, BitrateCase{"", 112},
                      BitrateCase{"abc", 112}, BitrateCase{"0.3", 112}, BitrateCase{"0.5", 112},
                      BitrateCase{"1.5", 2}, BitrateCase{"999.6", 1000}, BitrateCase{"1e2", 100},
                      BitrateCase{"+64", 64}, BitrateCase{"1e400", 112}));

// Loading shows the main window's values as they stand.
TEST(OptionsDialog, LoadShowsTheMainWindowsValues) {
    FakePlatform platform;
    Form1 form(platform);
    form.window.caption = "My Music";
    form.settings.bitRate = 96;
    form.settings.musicFilesDir = "/srv/music";
    form.settings.playlistDir = "/srv/lists";
    form.settings.useTag = true;
    form.settings.useShortFilenames = true;
    frmOptions dialog = form.optionsDialog();
    dialog.Form_Load();
    EXPECT_EQ(dialog.txtCaption, "My Music");
    EXPECT_EQ(dialog.txtBitrate, "96");
    EXPECT_EQ(dialog.txtMusicDir, "/srv/music");
    EXPECT_EQ(dialog.txtPlaylistDir, "/srv/lists");
    EXPECT_TRUE(dialog.optTagInfo);
    EXPECT_TRUE(dialog.optShortNames);
}

namespace {

// A main window over an empty library, with a row that only a rescan removes.
struct Window {
    TempDir tmp;
    FakePlatform platform;
    Form1 form{platform};
    Window() {
        form.settings.musicFilesDir = tmp.file("music");
        form.settings.playlistDir = tmp.file("lists");
        form.window.caption = "Music";
        form.songview.add("marker");
    }
    bool rescanned() const { return form.songview.find("marker") == nullptr && form.songview.count() == 0; }
};

struct FieldCase {
    const char* what;
    std::function<void(frmOptions&, Window&)> change;
    bool rescans;
};

void PrintTo(const FieldCase& c, std::ostream* os) {
    *os << c.what;
}

} // namespace

class OkField : public ::testing::TestWithParam<FieldCase> {};

// Changing only the directories or the tag preference rescans; the title, bitrate and file names do not.
TEST_P(OkField, RescansOnlyForWhatShapesTheList) {
    Window w;
    frmOptions dialog = w.form.optionsDialog();
    dialog.Form_Load();
    int hides = 0, closes = 0;
    const auto hiding = dialog.hideRequested.connect([&] {
        ++hides;
        EXPECT_EQ(w.form.songview.count(), 1) << "hidden before anything changes";
    });
    const auto closing = dialog.closeRequested.connect([&] { ++closes; });
    GetParam().change(dialog, w);
    dialog.cmdOK_Click();
    EXPECT_EQ(w.rescanned(), GetParam().rescans) << GetParam().what;
    EXPECT_EQ(hides, 1);
    EXPECT_EQ(closes, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OkField,
    ::testing::Values(FieldCase{"nothing", [](frmOptions&, Window&) {}, false},
                      FieldCase{"title", [](frmOptions& d, Window&) { d.txtCaption = "Other"; }, false},
                      FieldCase{"bitrate", [](frmOptions& d, Window&) { d.txtBitrate = "128"; }, false},
                      FieldCase{"short names", [](frmOptions& d, Window&) { d.optShortNames = true; }, false},
                      FieldCase{"tag preference", [](frmOptions& d, Window&) { d.optTagInfo = true; }, true},
                      FieldCase{"songs folder",
                                [](frmOptions& d, Window& w) { d.txtMusicDir = w.tmp.file("other"); }, true},
                      FieldCase{"playlist folder",
                                [](frmOptions& d, Window& w) { d.txtPlaylistDir = w.tmp.file("other"); },
                                true},
                      FieldCase{"songs folder in other letter case",
                                [](frmOptions& d, Window& w) { d.txtMusicDir = w.tmp.file("MUSIC"); }, true}),
    [](const auto& param) {
        std::string name = param.param.what;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

// OK puts every value into the main window, the title as typed (an empty one too).
TEST(OptionsDialog, OkStoresEveryValue) {
    Window w;
    frmOptions dialog = w.form.optionsDialog();
    dialog.Form_Load();
    dialog.txtCaption = "";
    dialog.txtBitrate = "128";
    dialog.optShortNames = true;
    dialog.optTagInfo = true;
    dialog.txtMusicDir = w.tmp.file("songs");
    dialog.txtPlaylistDir = w.tmp.file("m3u");
    dialog.cmdOK_Click();
    EXPECT_EQ(w.form.window.caption, "");
    EXPECT_EQ(w.form.settings.bitRate, 128);
    EXPECT_TRUE(w.form.settings.useShortFilenames);
    EXPECT_TRUE(w.form.settings.useTag);
    EXPECT_EQ(w.form.settings.musicFilesDir, w.tmp.file("songs"));
    EXPECT_EQ(w.form.settings.playlistDir, w.tmp.file("m3u"));
}

// Cancel leaves the main window as it was, a folder already chosen included.
TEST(OptionsDialog, CancelChangesNothing) {
    Window w;
    w.platform.onDir = [&](frmDir& d) {
        d.Dir1_DblClick(0);
        d.cmdOK_Click();
    };
    frmOptions dialog = w.form.optionsDialog();
    dialog.Form_Load();
    dialog.cmdChooseMusic_Click();
    EXPECT_EQ(dialog.txtMusicDir, "/");
    dialog.txtCaption = "Other";
    dialog.txtBitrate = "64";
    dialog.optTagInfo = true;
    dialog.cmdCancel_Click();
    EXPECT_EQ(w.form.settings.musicFilesDir, w.tmp.file("music"));
    EXPECT_EQ(w.form.window.caption, "Music");
    EXPECT_EQ(w.form.settings.bitRate, 112);
    EXPECT_FALSE(w.form.settings.useTag);
    EXPECT_FALSE(w.rescanned());
}

// "(choose)" starts the chooser at the box's folder; Cancel there leaves the box, and OK then rescans
// nothing.
TEST(OptionsDialog, ChooserCancelKeepsTheBox) {
    Window w;
    std::filesystem::create_directories(w.tmp.file("music/Jazz"));
    std::string started;
    w.platform.onDir = [&](frmDir& d) {
        started = d.path;
        d.Dir1_DblClick(static_cast<int>(d.entries.size()) - 1);
        d.cmdCancel_Click();
    };
    frmOptions dialog = w.form.optionsDialog();
    dialog.Form_Load();
    dialog.cmdChooseMusic_Click();
    EXPECT_EQ(started, w.tmp.file("music"));
    EXPECT_EQ(dialog.txtMusicDir, w.tmp.file("music"));
    dialog.cmdOK_Click();
    EXPECT_FALSE(w.rescanned());
}

// A folder opened in the chooser lands in the box; the root loses its trailing separator when stored, and
// counts as a change. The root is kept as "" but shown as "/", so opening the dialog again and choosing
// it once more is no change.
TEST(OptionsDialog, ChosenRootIsStoredWithoutItsSeparator) {
    Window w;
    // The playlist folder takes the root: listing it is cheap, where a rescan of songs there would walk
    // the whole machine.
    std::filesystem::create_directories(w.tmp.file("music/Party"));
    w.platform.onDir = [&](frmDir& d) {
        d.Dir1_DblClick(static_cast<int>(d.entries.size()) - 1);
        d.cmdOK_Click();
    };
    frmOptions dialog = w.form.optionsDialog();
    dialog.Form_Load();
    dialog.cmdChooseMusic_Click();
    EXPECT_EQ(dialog.txtMusicDir, w.tmp.file("music/Party"));

    std::string started;
    w.platform.onDir = [&](frmDir& d) {
        started = d.path;
        d.Dir1_DblClick(0);
        d.cmdOK_Click();
    };
    dialog.cmdChoosePlaylist_Click();
    EXPECT_EQ(dialog.txtPlaylistDir, "/");
    dialog.cmdOK_Click();
    EXPECT_EQ(w.form.settings.playlistDir, "");
    EXPECT_EQ(w.form.settings.musicFilesDir, w.tmp.file("music/Party"));
    EXPECT_TRUE(w.rescanned());

    w.form.songview.add("marker");
    frmOptions again = w.form.optionsDialog();
    again.Form_Load();
    EXPECT_EQ(again.txtPlaylistDir, "/");
    again.cmdChoosePlaylist_Click();
    EXPECT_EQ(started, "/");
    EXPECT_EQ(again.txtPlaylistDir, "/");
    again.cmdOK_Click();
    EXPECT_EQ(w.form.settings.playlistDir, "");
    EXPECT_FALSE(w.rescanned());
}

// View > Options writes the window title to the settings file as soon as the dialog closes, by either
// button.
TEST(OptionsDialog, ViewOptionsWritesTheCaptionAtOnce) {
    for (const bool ok : {true, false}) {
        TempDir tmp;
        FakePlatform platform;
        platform.programDir = tmp.file("bin");
        platform.configDir = tmp.file("config");
        std::filesystem::create_directories(platform.programDir);
        Form1 form(platform);
        form.window.caption = "Before";
        platform.onOptions = [&](frmOptions& d) {
            d.txtCaption = "After";
            if (ok)
                d.cmdOK_Click();
            else
                d.cmdCancel_Click();
        };
        form.menuoptions_Click();
        EXPECT_EQ(platform.optionsShown, 1);
        EXPECT_EQ(form.readSetting("Options", "Caption", "none"), ok ? "After" : "Before");
    }
}
