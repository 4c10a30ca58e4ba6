#include "FakePlatform.h"
#include "Form1.h"
#include "Mp3Maker.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace tunedeck;
using tunedeck::test::FakePlatform;
using tunedeck::test::TempDir;
using tunedeck::test::writeFile;

namespace {

namespace fs = std::filesystem;

// A desktop whose list view has a scroll position.
struct ScrollingPlatform : FakePlatform {
    int top = -1;
    int topRow(Pane pane) override { return pane == Pane::songview2 ? top : -1; }
    void setTopRow(Pane pane, int position) override {
        if (pane == Pane::songview2)
            top = position;
    }
};

struct ShownReload : ::testing::Test {
    TempDir tmp;
    ScrollingPlatform platform;
    Form1 form{platform};
    std::string list;

    ShownReload() {
        form.settings.musicFilesDir = tmp.file("music");
        form.settings.playlistDir = tmp.file("lists");
        form.initGenres();
        fs::create_directories(form.settings.musicFilesDir);
        fs::create_directories(form.settings.playlistDir);
        for (const char* name : {"A", "B", "C", "D", "X"})
            EXPECT_TRUE(sample::writeSilentMp3(song(name), 4000));
        list = tmp.file("lists/Mix.m3u");
        writeFile(list, song("A") + "\r\n" + song("B") + "\r\n" + song("A") + "\r\n" + song("C") + "\r\n" +
                            song("D") + "\r\n");
        TreeNode* node = form.playlistview.add(nullptr, list, "Mix", 0);
        node->tag = "custom";
        form.playlistview.select(node);
        form.songview2.setListTag(list);
        form.loadPlaylist(list);
        form.currentNode = node;
    }

    std::string song(const std::string& name) const {
        return form.settings.musicFilesDir + "/" + name + ".mp3";
    }

    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const SongRow* row : form.songview2.rows())
            out.push_back(row->text);
        return out;
    }

    std::vector<int> selectedPositions() const {
        std::vector<int> out;
        for (const SongRow* row : form.songview2.rows())
            if (row->selected())
                out.push_back(row->position());
        return out;
    }
};

// Another program's change read again keeps the rows the user had selected (the second A of two stays
// selected, not the first), the current row and the row at the top of the view, and says nothing about the
// stream line that Tunedeck cannot handle.
TEST_F(ShownReload, KeepsSelectionCurrentAndTopRow) {
    form.songview2.setSelected(form.songview2.at(2), true); // the second A
    form.songview2.setSelected(form.songview2.at(4), true); // D
    form.songview2.setCurrent(form.songview2.at(4));
    platform.top = 1; // B at the top
    writeFile(list, "#EXTM3U\n" + song("X") + "\nhttp://radio.example/stream\n" + song("A") + "\n" +
                        song("B") + "\n" + song("A") + "\n" + song("C") + "\n" + song("D") + "\n");
    form.reloadShownPlaylist();
    EXPECT_EQ(names(), (std::vector<std::string>{"X", "A", "B", "A", "C", "D"}));
    EXPECT_EQ(selectedPositions(), (std::vector<int>{3, 5}));
    ASSERT_NE(form.songview2.current(), nullptr);
    EXPECT_EQ(form.songview2.current()->position(), 5);
    EXPECT_EQ(platform.top, 2);
    EXPECT_TRUE(platform.boxes.empty());
    EXPECT_EQ(form.shownPlaylist.identity, identityOf(list));
}

// The list keeps the arrangement the user chose; a top row that is gone leaves the view where it was.
TEST_F(ShownReload, KeepsTheArrangement) {
    form.songview2.setSorted(false);
    form.songview2.setSortKey(0);
    form.songview2.setSortOrder(1);
    form.songview2.setSorted(true);
    platform.top = 0; // D, which goes
    writeFile(list, song("A") + "\r\n" + song("C") + "\r\n" + song("B") + "\r\n");
    form.reloadShownPlaylist();
    EXPECT_EQ(names(), (std::vector<std::string>{"C", "B", "A"}));
    EXPECT_TRUE(form.songview2.sorted());
    EXPECT_EQ(form.songview2.sortKey(), 0);
    EXPECT_EQ(form.songview2.sortOrder(), 1);
    EXPECT_EQ(platform.top, 0);
    EXPECT_TRUE(platform.boxes.empty());
}

// A playlist deleted by another program reads as an empty list, quietly; the next save asks first.
TEST_F(ShownReload, DeletedFileEmptiesTheListQuietly) {
    fs::remove(list);
    form.reloadShownPlaylist();
    EXPECT_EQ(form.songview2.count(), 0);
    EXPECT_TRUE(platform.boxes.empty());
    EXPECT_EQ(form.songview2.listTag(), list);
    EXPECT_TRUE(form.playlistview.find(list) != nullptr);
    platform.defaultAnswer = MsgResult::No;
    form.saveList(list, form.songview2);
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].icon, MsgIcon::Question);
    EXPECT_FALSE(fs::exists(list));
}

} // namespace
