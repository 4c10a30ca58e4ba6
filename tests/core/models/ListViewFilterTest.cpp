#include "models/ListView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tunedeck;

namespace {

// Notices as the views hear them.
struct Recorder : ListObserver {
    std::vector<std::string> heard;
    void freeze() override { heard.push_back("freeze"); }
    void thaw() override { heard.push_back("thaw"); }
    void selectionChanged() override { heard.push_back("selection"); }
    void currentChanged() override { heard.push_back("current"); }
};

// Five rows a..e keyed k-a..k-e, sorted by name; the filter keeps the rows whose name is in `kept`.
class ListViewFilterTest : public ::testing::Test {
protected:
    ListViewFilterTest() {
        for (const char* name : {"d", "b", "e", "a", "c"}) {
            SongRow* row = list.add(name);
            list.setKey(row, std::string("k-") + name);
        }
        list.setSorted(true);
    }

    void keep(std::string kept) {
        list.setFilter([kept](const SongRow& row) { return kept.find(row.text) != std::string::npos; });
    }

    std::vector<std::string> shown() const {
        std::vector<std::string> out;
        for (int i = 0; i < list.shownCount(); ++i)
            out.push_back(list.shownAt(i)->text);
        return out;
    }

    ListView list{{{"Name", 100, Align::Left, SortKind::Text}}};
};

} // namespace

// Hidden rows keep their keys and places; the shown ones count apart and know their place among them.
TEST_F(ListViewFilterTest, HidesRowsWithoutMovingThem) {
    keep("bd");
    EXPECT_EQ(shown(), (std::vector<std::string>{"b", "d"}));
    EXPECT_EQ(list.count(), 5);
    EXPECT_EQ(list.at(2)->text, "c");
    EXPECT_TRUE(list.find("k-c")->hidden());
    EXPECT_EQ(list.find("k-c")->position(), 2);
    EXPECT_EQ(list.shownIndex(list.find("k-d")), 1);
    EXPECT_EQ(list.shownIndex(list.find("k-c")), -1);
    list.setFilter({});
    EXPECT_EQ(shown(), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
    EXPECT_FALSE(list.filtered());
}

// A hidden row is never selected nor current: hiding takes both away, and selecting skips it.
TEST_F(ListViewFilterTest, HiddenRowsAreNeverSelected) {
    list.setSelected(list.find("k-a"), true);
    list.setSelected(list.find("k-b"), true);
    list.setCurrent(list.find("k-a"));
    Recorder views;
    const Connection listening = list.addObserver(&views);
    keep("bd");
    EXPECT_EQ(views.heard, (std::vector<std::string>{"freeze", "thaw", "selection", "current"}));
    EXPECT_FALSE(list.find("k-a")->selected());
    EXPECT_EQ(list.current(), nullptr);
    EXPECT_EQ(list.selectedCount(), 1);

    list.setSelected(list.find("k-c"), true);
    list.setCurrent(list.find("k-c"));
    EXPECT_EQ(list.selectedCount(), 1);
    EXPECT_EQ(list.current(), nullptr);

    list.selectAll();
    EXPECT_EQ(list.selectedCount(), 2);
    EXPECT_FALSE(list.find("k-a")->selected());
    list.invertSelection();
    EXPECT_EQ(list.selectedCount(), 0);
    list.invertSelection();
    ASSERT_EQ(list.selectedRows().size(), 2u);
    EXPECT_EQ(list.selectedRows()[0]->text, "b");
}

// The filter holds for rows added or changed while it is set, and over a refill.
TEST_F(ListViewFilterTest, JudgesNewAndChangedRows) {
    keep("bdf");
    SongRow* f = list.add("f");
    SongRow* g = list.add("g");
    EXPECT_EQ(shown(), (std::vector<std::string>{"b", "d", "f"}));
    EXPECT_TRUE(g->hidden());
    list.setSelected(f, true);
    f->text = "h";
    list.rowChanged(f);
    EXPECT_TRUE(f->hidden());
    EXPECT_FALSE(f->selected());
    g->text = "b";
    list.rowChanged(g);
    EXPECT_EQ(shown(), (std::vector<std::string>{"b", "b", "d"}));
    list.remove(list.find("k-b"));
    EXPECT_EQ(shown(), (std::vector<std::string>{"b", "d"}));
    list.clear();
    list.add("d");
    list.add("e");
    EXPECT_EQ(shown(), (std::vector<std::string>{"d"}));
}
