#include "Form1.h"

#include "FakePlatform.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace tunedeck;
using tunedeck::test::FakePlatform;
using tunedeck::test::readFile;
using tunedeck::test::TempDir;
using tunedeck::test::writeFile;

namespace {

struct SettingsFixture : testing::Test {
    TempDir dir;
    FakePlatform platform;
    SettingsFixture() {
        platform.programDir = dir.file("bin");
        platform.configDir = dir.file("config/tunedeck");
        std::filesystem::create_directories(platform.programDir);
    }
};

} // namespace

// The settings and temp.m3u live beside the program when its folder is writable.
TEST_F(SettingsFixture, FilesBesideAWritableProgram) {
    Form1 form(platform);
    EXPECT_EQ(form.settingsPath, dir.file("bin/tunedeck.ini"));
    EXPECT_EQ(form.tempPlaylistPath, dir.file("bin/temp.m3u"));
    EXPECT_FALSE(std::filesystem::exists(platform.configDir));
}

// Without a usable program folder both go to the user's configuration folder, which is made.
TEST_F(SettingsFixture, FilesInConfigFolderWhenProgramFolderUnusable) {
    // A file where the folder should be is unusable for root as well.
    std::filesystem::remove(platform.programDir);
    writeFile(platform.programDir, "not a folder");
    Form1 form(platform);
    EXPECT_EQ(form.settingsPath, dir.file("config/tunedeck/tunedeck.ini"));
    EXPECT_EQ(form.tempPlaylistPath, dir.file("config/tunedeck/temp.m3u"));
    EXPECT_TRUE(std::filesystem::is_directory(platform.configDir));
}

// A settings file that the program's folder already holds is used even when the folder is not writable.
TEST(SettingsLocation, ExistingFileInProgramFolderIsUsed) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write any folder; the writable case is covered above";
    TempDir dir;
    FakePlatform platform;
    platform.programDir = dir.file("bin");
    platform.configDir = dir.file("config");
    writeFile(dir.file("bin/tunedeck.ini"), "[Options]\nSetup=Yes\n");
    std::filesystem::permissions(platform.programDir,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    Form1 form(platform);
    EXPECT_EQ(form.settingsPath, dir.file("bin/tunedeck.ini"));
    EXPECT_EQ(form.tempPlaylistPath, dir.file("config/temp.m3u"));
}

// readSetting gives the trimmed value, or the default when file, section or key is missing; value and
// default are both cut to 254 characters, except for the two folders.
TEST_F(SettingsFixture, ReadSettingTrimsCutsAndDefaults) {
    Form1 form(platform);
    EXPECT_EQ(form.readSetting("Options", "Caption", " Music "), "Music");

    const std::string longValue(260, 'v');
    writeFile(form.settingsPath,
              "[Options]\r\nCaption=   My  Songs   \r\nSongs Directory=" + longValue + "\r\n");
    EXPECT_EQ(form.readSetting("options", "CAPTION", "Music"), "My  Songs");
    EXPECT_EQ(form.readSetting("Options", "Songs Directory", ""), longValue);
    EXPECT_EQ(form.readSetting("Options", "Setup", "no"), "no");
    EXPECT_EQ(form.readSetting("Window", "Left", std::string(300, 'd')), std::string(254, 'd'));
}

// writeSetting adds and replaces keys in the file, and a write that cannot be made is silent.
TEST_F(SettingsFixture, WriteSettingUpdatesFileOrFailsQuietly) {
    Form1 form(platform);
    form.writeSetting("Options", "Caption", "Music");
    form.writeSetting("Mpeg3", "Bitrate", "128");
    form.writeSetting("options", "caption", "Jazz");
    EXPECT_EQ(readFile(form.settingsPath), "[Options]\nCaption=Jazz\n[Mpeg3]\nBitrate=128\n");

    std::filesystem::remove(form.settingsPath);
    std::filesystem::create_directory(form.settingsPath);
    form.writeSetting("Options", "Caption", "Lost");
    EXPECT_TRUE(platform.boxes.empty());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(platform.programDir),
                            std::filesystem::directory_iterator()),
              1);
}
