#include "catalogue/Catalogue.h"

#include "TempDir.h"
#include "models/ListView.h"
#include "models/TreeView.h"

#include <gtest/gtest.h>

using namespace tunedeck;
using namespace tunedeck::test;

namespace {

// The catalogue alone, over settings of its own: no window and no platform, so nothing can be shown.
class CatalogueAlone : public ::testing::Test {
protected:
    CatalogueAlone() {
        settings.musicFilesDir = dir.file("music");
        catalogue.initGenres();
    }

    static std::vector<Column> libraryColumns() {
        return {{"Name"}, {"Artist"}, {"Album"}, {"Length"}, {"Category"}, {"Size"}};
    }

    TempDir dir;
    AppSettings settings;
    Catalogue catalogue{settings};
    ListView list{libraryColumns()};
    TreeView tree;
};

// File names follow the settings as they stand at each call, so a songs folder changed in Options holds
// at once; the name's bytes stay as they are.
TEST_F(CatalogueAlone, FileNamesFollowTheSettings) {
    const std::string raw = "caf\xE9";
    EXPECT_EQ(catalogue.songFileName(raw, "/Jazz", ".MP3"), settings.musicFilesDir + "/Jazz/" + raw + ".MP3");
    settings.musicFilesDir = "/elsewhere";
    EXPECT_EQ(catalogue.songFileName("a", "", ".mp3"), "/elsewhere/a.mp3");
}

// A row that cannot be finished comes back as an error carrying its message, and stays as far as it got;
// a name with a NUL stands for no file and makes no row.
TEST_F(CatalogueAlone, AFailedRowIsAnErrorNotABox) {
    writeFile(settings.musicFilesDir + "/a.mp3", std::string(1000, 'x'));
    settings.bitRate = 0;
    try {
        catalogue.addSong("a.mp3", "", list, RowOptions::library(), 0, nullptr, catalogue.rowFormat(","));
        FAIL() << "no error";
    } catch (const AppError& e) {
        EXPECT_EQ(e.number(), 11);
        EXPECT_STREQ(e.what(), "The following error occured '11'");
    }
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(list.at(0)->text, "a");

    settings.bitRate = 112;
    EXPECT_EQ(catalogue.addSong(std::string("b\0.mp3", 6), "", list, RowOptions::library(), 0, nullptr,
                                catalogue.rowFormat(",")),
              nullptr);
    EXPECT_EQ(list.count(), 1);
}

// The walk hands each failed row to its hook and goes on; it counts every song entry and makes folder
// nodes only when asked.
TEST_F(CatalogueAlone, TheWalkGoesOnPastFailedRows) {
    for (const char* name : {"a.mp3", "Rock/b.mp3", "Rock/c.mp3"})
        writeFile(settings.musicFilesDir + "/" + name, "");
    settings.bitRate = 0;
    std::vector<int> failures;
    std::vector<std::string> paths;
    ScanHooks hooks;
    hooks.rowFormat = [&] { return catalogue.rowFormat(","); };
    hooks.rowFailed = [&](const errors::SongNotRead& song) {
        failures.push_back(song.number);
        paths.push_back(song.path);
    };
    int counted = 0;
    catalogue.scanFolder("", 0, list, tree, {RowOptions::library(), false}, counted, hooks);
    EXPECT_EQ(failures, (std::vector<int>{11, 11, 11}));
    const std::string& music = settings.musicFilesDir;
    EXPECT_EQ(paths,
              (std::vector<std::string>{music + "/a.mp3", music + "/Rock/b.mp3", music + "/Rock/c.mp3"}));
    EXPECT_EQ(counted, 3);
    EXPECT_EQ(list.count(), 3);
    EXPECT_EQ(tree.count(), 0);
}

} // namespace
