#include "dialogs/frmDir.h"

#include "FakePlatform.h"
#include "TempDir.h"
#include "platform/AppError.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace tunedeck;
using tunedeck::test::FakePlatform;
using tunedeck::test::TempDir;
using tunedeck::test::writeFile;

namespace fs = std::filesystem;

namespace {

// music/ with two visible sub-folders (out of name order), a hidden one, a file and a link to a folder.
struct Library {
    TempDir tmp;
    std::string music = tmp.file("music");
    Library() {
        fs::create_directories(music + "/rock");
        fs::create_directories(music + "/Jazz");
        fs::create_directories(music + "/.cache");
        writeFile(music + "/notes.txt", "x");
        fs::create_directories(tmp.file("elsewhere"));
        fs::create_directory_symlink(tmp.file("elsewhere"), music + "/linked");
    }
};

// The chooser over the library, for the tests that open it.
class Chooser : public ::testing::Test {
protected:
    // Opens the chooser at `start`, once the test has set up the desktop.
    void open(const std::string& start) {
        dir.Directory = start;
        dir.Form_Load();
    }

    Library lib;
    FakePlatform platform;
    frmDir dir{platform};
};

std::vector<std::string> names(const std::vector<DirEntry>& entries, bool open) {
    std::vector<std::string> out;
    for (const DirEntry& e : entries)
        if (e.open == open)
            out.push_back(e.name);
    return out;
}

} // namespace

// The list shows the path's ancestors from the root down, then its visible sub-folders in name order.
TEST(DirChooser, ListsAncestorsThenSubFolders) {
    Library lib;
    FakePlatform platform;
    const std::vector<DirEntry> entries = listDirectory(lib.music, platform);

    std::vector<std::string> chain{"/"};
    for (const auto& part : fs::path(lib.music).relative_path())
        chain.push_back(part.string());
    EXPECT_EQ(names(entries, true), chain);
    EXPECT_EQ(names(entries, false), (std::vector<std::string>{"Jazz", "linked", "rock"}));
    EXPECT_EQ(entries.back().path, lib.music + "/rock");
    EXPECT_EQ(entries.back().depth, static_cast<int>(chain.size()));
    EXPECT_EQ(entries.front(), (DirEntry{"/", "/", 0, true}));
}

// Listing a folder that is not there is a failure the caller sees.
TEST(DirChooser, ListingAMissingFolderFails) {
    TempDir tmp;
    FakePlatform platform;
    EXPECT_THROW(listDirectory(tmp.file("gone"), platform), AppError);
}

struct NormaliseCase {
    std::string input;
    std::string expected; // "" = refused; "@" stands for the temporary folder
};

class Normalise : public ::testing::TestWithParam<NormaliseCase> {};

// Directories are tidied to one absolute form without a trailing separator; what is no folder is refused.
TEST_P(Normalise, TidiesOrRefuses) {
    TempDir tmp;
    fs::create_directories(tmp.file("a/b"));
    writeFile(tmp.file("file.mp3"), "x");
    auto expand = [&](std::string s) {
        if (const auto at = s.find('@'); at != std::string::npos)
            s.replace(at, 1, tmp.str());
        return s;
    };
    EXPECT_EQ(normaliseDirectory(expand(GetParam().input)), expand(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Cases, Normalise,
                         ::testing::Values(NormaliseCase{"", "/"}, NormaliseCase{"/", "/"},
                                           NormaliseCase{"@/a/b/", "@/a/b"}, NormaliseCase{"@/a//b", "@/a/b"},
                                           NormaliseCase{"@/a/b/..", "@/a"}, NormaliseCase{"@/missing", ""},
                                           NormaliseCase{"@/file.mp3", ""}, NormaliseCase{"a/b", ""},
                                           NormaliseCase{"c:\\music", ""}));

// The drive of a path is the longest mount point holding it, by whole folder names.
TEST(DirChooser, DriveOfAPathIsItsLongestMountPoint) {
    const std::vector<std::string> volumes{"/", "/media/usb", "/media/usb2", "/home"};
    EXPECT_EQ(volumeOf("/media/usb/music", volumes), 1);
    EXPECT_EQ(volumeOf("/media/usb2", volumes), 2);
    EXPECT_EQ(volumeOf("/media/usbstick", volumes), 0);
    EXPECT_EQ(volumeOf("/home", volumes), 3);
    EXPECT_EQ(volumeOf("/", volumes), 0);
    EXPECT_EQ(volumeOf("/x", {}), -1);
}

// The drives are the root, then the folder mount points once each in byte order; a file bound over a
// file, a vanished mount point and a second root are left out.
TEST(DirChooser, DrivesAreTheFolderMountPoints) {
    TempDir tmp;
    std::filesystem::create_directories(tmp.file("b"));
    std::filesystem::create_directories(tmp.file("a"));
    writeFile(tmp.file("bound"), "x");
    EXPECT_EQ(chooserDrives(
                  {tmp.file("b"), "/", tmp.file("bound"), tmp.file("a"), tmp.file("gone"), tmp.file("b")}),
              (std::vector<std::string>{"/", tmp.file("a"), tmp.file("b")}));
    EXPECT_EQ(chooserDrives({}), std::vector<std::string>{"/"});
}

// Loading opens the start directory and selects its drive; the label shows the path.
TEST_F(Chooser, LoadOpensTheStartDirectory) {
    platform.volumeList = {"/", lib.tmp.str()};
    open(lib.music + "/");
    EXPECT_EQ(dir.path, lib.music);
    EXPECT_EQ(dir.lblPath, lib.music);
    EXPECT_EQ(dir.driveIndex, 1);
    EXPECT_EQ(dir.entries.at(static_cast<std::size_t>(dir.listIndex)).path, lib.music);
}

// A start directory that does not exist is not reported: the list opens the nearest folder that is
// there (never the folder the program runs in), and the box keeps the start directory.
TEST(DirChooser, MissingStartDirectoryIsIgnored) {
    TempDir tmp;
    FakePlatform platform;
    frmDir dir(platform);
    dir.Directory = tmp.file("gone/deeper");
    dir.Form_Load();
    EXPECT_EQ(dir.path, tmp.path().string());
    EXPECT_EQ(dir.lblPath, tmp.file("gone/deeper"));
    EXPECT_TRUE(platform.boxes.empty());
    EXPECT_EQ(dir.Directory, tmp.file("gone/deeper"));
}

// A click only highlights; OK takes the opened folder, and a double click opens one.
TEST_F(Chooser, OkTakesTheOpenedFolderNotTheHighlightedOne) {
    open(lib.music);
    const int rock = static_cast<int>(dir.entries.size()) - 1;
    dir.Dir1_Click(rock);
    EXPECT_EQ(dir.path, lib.music);
    dir.Dir1_DblClick(rock);
    EXPECT_EQ(dir.path, lib.music + "/rock");
    EXPECT_EQ(dir.lblPath, lib.music + "/rock");
    // Back up through an ancestor line.
    dir.Dir1_DblClick(static_cast<int>(dir.entries.size()) - 2);
    EXPECT_EQ(dir.path, lib.music);

    int closes = 0;
    const auto listening = dir.closeRequested.connect([&] { ++closes; });
    dir.Dir1_Click(rock);
    dir.cmdOK_Click();
    EXPECT_EQ(dir.Directory, lib.music);
    EXPECT_EQ(closes, 1);
}

// Cancel closes without touching Directory, whatever was opened meanwhile.
TEST_F(Chooser, CancelKeepsTheStartValue) {
    open(lib.music + "/");
    dir.Dir1_DblClick(static_cast<int>(dir.entries.size()) - 1);
    int closes = 0;
    const auto listening = dir.closeRequested.connect([&] { ++closes; });
    dir.cmdCancel_Click();
    EXPECT_EQ(dir.Directory, lib.music + "/");
    EXPECT_EQ(closes, 1);
}

// Choosing a drive opens its root; one that cannot be read is reported and the chooser stays usable.
TEST_F(Chooser, UnreadableDriveLeavesTheChooserUsable) {
    platform.volumeList = {"/", lib.music, lib.tmp.file("unplugged")};
    open(lib.music + "/rock");
    ASSERT_EQ(dir.driveIndex, 1);

    dir.Drive1_Change(2);
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text.rfind("The following error occured: '", 0), 0u);
    EXPECT_EQ(dir.path, lib.music + "/rock");
    EXPECT_EQ(dir.driveIndex, 1);

    dir.Drive1_Change(0);
    EXPECT_EQ(dir.path, "/");
    EXPECT_EQ(dir.driveIndex, 0);
    dir.Drive1_Change(1);
    EXPECT_EQ(dir.path, lib.music);
    dir.cmdOK_Click();
    EXPECT_EQ(dir.Directory, lib.music);
}

// A folder that went away after it was listed is reported on opening, and the list stays where it was.
TEST_F(Chooser, VanishedFolderIsReportedAndTheListStays) {
    open(lib.music);
    const int rock = static_cast<int>(dir.entries.size()) - 1;
    ASSERT_EQ(dir.entries[static_cast<std::size_t>(rock)].name, "rock");
    fs::remove(lib.music + "/rock");
    dir.Dir1_DblClick(rock);
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].icon, MsgIcon::Exclamation);
    EXPECT_EQ(dir.path, lib.music);
    dir.Dir1_DblClick(0);
    EXPECT_EQ(dir.path, "/");
}
