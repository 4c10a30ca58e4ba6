#include "LibraryFixture.h"

#include <sys/stat.h>
#include <unistd.h>

using namespace tunedeck;
using namespace tunedeck::test;

namespace {

class Sorting : public LibraryFixture {
protected:
    // A song of an exact size in bytes (sparse files, so large ones cost nothing).
    void sized(const std::string& name, long long bytes, const std::string& folder = "") {
        const std::string path = form.settings.musicFilesDir + folder + "/" + name + ".mp3";
        writeFile(path, "");
        ASSERT_EQ(::truncate(path.c_str(), bytes), 0);
    }

    std::string arrangement(const ListView& list) const {
        return std::to_string(list.sorted()) + ":" + std::to_string(list.sortKey()) + ":" +
               std::to_string(list.sortOrder());
    }

    std::vector<std::string> column(const ListView& list, int c) const {
        std::vector<std::string> out;
        for (const SongRow* row : list.rows())
            out.push_back(row->columnText(c));
        return out;
    }
};

// A header click arranges ascending; the same header again reverses; another header starts ascending.
TEST_F(Sorting, HeaderClicksToggleTheOrder) {
    for (const char* n : {"b", "C", "a"})
        sized(n, 1000);
    form.buildTree();
    form.songview_ColumnClick(1);
    EXPECT_EQ(texts(form.songview), (std::vector<std::string>{"a", "b", "C"}));
    form.songview_ColumnClick(1);
    EXPECT_EQ(texts(form.songview), (std::vector<std::string>{"C", "b", "a"}));
    form.songview_ColumnClick(1);
    EXPECT_EQ(arrangement(form.songview), "1:0:0");
    form.songview_ColumnClick(1);
    form.songview_ColumnClick(2);
    EXPECT_EQ(arrangement(form.songview), "1:1:0");
}

// With sorting off, clicking the column that was last the sort column arranges ascending, not reversed.
TEST_F(Sorting, UnsortedListStartsAscending) {
    form.songview2.setSortKey(3);
    form.songview2.setSortOrder(1);
    form.sortColumns(form.songview2, 3);
    EXPECT_EQ(arrangement(form.songview2), "1:3:0");
}

// Length, Size and "#" order by value; text columns by the platform's collation keys.
TEST_F(Sorting, ColumnsOrderByTheirValues) {
    form.settings.bitRate = 8; // 1000 bytes a second
    sized("ten", 605000);      // 10:05
    sized("nine", 570000);     // 9:30
    sized("hour", 3723000);    // 1:02:03
    sized("fifty", 3480000);   // 58:00
    sized("small", 980 * 1024);
    form.buildTree();
    form.songview_ColumnClick(4);
    EXPECT_EQ(column(form.songview, 3),
              (std::vector<std::string>{"9:30", "10:05", "16:44", "58:00", "1:02:03"}));
    sized("big", 1024 * 1024);
    form.itemrefresh_Click();
    form.songview_ColumnClick(6);
    const auto sizes = column(form.songview, 5);
    const auto at980 = std::find(sizes.begin(), sizes.end(), "980KB");
    const auto at1024 = std::find(sizes.begin(), sizes.end(), "1,024KB");
    EXPECT_LT(at980, at1024);
}

// A playlist of more than 999 rows keeps its order when arranged by "#", both ways.
TEST_F(Sorting, OrderColumnHoldsPastNineHundredNinetyNine) {
    sized("s", 100);
    std::string bytes;
    for (int i = 0; i < 1100; ++i)
        bytes += form.settings.musicFilesDir + "/s.mp3\r\n";
    writeFile(form.settings.playlistDir + "/Long.m3u", bytes);
    form.loadPlaylist(form.settings.playlistDir + "/Long.m3u");
    ASSERT_EQ(form.songview2.count(), 1100);
    for (int p = 0; p < 1100; ++p)
        ASSERT_EQ(form.songview2.at(p)->key(), Form1::itemKey(p));
    form.focusControl = Pane::songview2;
    form.itemsort_Click(1);
    EXPECT_EQ(arrangement(form.songview2), "1:1:1");
    EXPECT_EQ(form.songview2.at(0)->key(), "Key1099");
    EXPECT_EQ(form.songview2.at(1099)->key(), "Key0");
    form.itemsort2_Click(1);
    EXPECT_EQ(form.songview2.at(1000)->key(), "Key1000");
}

// The Arrange items map to columns by the focused list; with the tree focused they do nothing.
TEST_F(Sorting, ArrangeItemsFollowTheFocus) {
    const int songviewColumns[] = {0, 0, 1, 2, 3, 4, 5};
    for (int index = 0; index < 7; ++index) {
        form.songview.setSorted(false);
        form.songview2.setSorted(false);
        form.focusControl = Pane::songview2;
        form.itemsort_Click(index);
        EXPECT_EQ(arrangement(form.songview2), "1:" + std::to_string(index) + ":0");
        form.focusControl = Pane::songview;
        form.itemsort2_Click(index);
        EXPECT_EQ(arrangement(form.songview), "1:" + std::to_string(songviewColumns[index]) + ":0");
    }
    form.songview.setSorted(false);
    form.songview2.setSorted(false);
    form.focusControl = Pane::playlistview;
    form.itemsort_Click(2);
    form.itemsort2_Click(2);
    EXPECT_FALSE(form.songview.sorted());
    EXPECT_FALSE(form.songview2.sorted());
}

} // namespace
