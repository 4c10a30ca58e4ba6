#include "models/ListView.h"

#include <gtest/gtest.h>

using namespace tunedeck;

namespace {

ListView makeList() {
    return ListView({{"Name", 100, Align::Left, SortKind::Text},
                     {"#", 100, Align::Left, SortKind::Number},
                     {"Length", 100, Align::Left, SortKind::Duration}});
}

SongRow* addRow(ListView& list, const std::string& name, const std::string& order,
                const std::string& length) {
    SongRow* row = list.add(name);
    row->setSubItem(1, order);
    row->setSubItem(2, length);
    list.rowChanged(row);
    return row;
}

std::vector<std::string> names(const ListView& list) {
    std::vector<std::string> out;
    for (SongRow* row : list.rows())
        out.push_back(row->text);
    return out;
}

} // namespace

// A key another row carries is refused and the row keeps its old key.
TEST(ListView, RefusesDuplicateKeys) {
    ListView list = makeList();
    SongRow* a = list.add("a");
    SongRow* b = list.add("b");
    list.setKey(a, "Key0");
    list.setKey(b, "Key1");
    EXPECT_THROW(list.setKey(b, "Key0"), DuplicateKeyError);
    EXPECT_EQ(b->key(), "Key1");
    EXPECT_EQ(list.find("Key0"), a);
    list.setKey(a, "Key5");
    EXPECT_EQ(list.find("Key0"), nullptr);
    EXPECT_EQ(list.find("Key5"), a);
}

// Numeric columns order by value, text columns by collation, and a second direction reverses.
TEST(ListView, ArrangesByColumnKind) {
    ListView list = makeList();
    addRow(list, "beta", "010", "10:05");
    addRow(list, "Alpha", "1000", "9:30");
    addRow(list, "gamma", "002", "1:02:03");
    list.setSortKey(2);
    list.setSorted(true);
    EXPECT_EQ(names(list), (std::vector<std::string>{"Alpha", "beta", "gamma"}));
    list.setSortKey(1);
    EXPECT_EQ(names(list), (std::vector<std::string>{"gamma", "beta", "Alpha"}));
    list.setSortKey(0);
    list.setSortOrder(1);
    EXPECT_EQ(names(list), (std::vector<std::string>{"gamma", "beta", "Alpha"}));
    EXPECT_EQ(list.at(0)->position(), 0);
}

// While sorting is on, a row whose texts change moves to its place; positions follow.
TEST(ListView, SortedRowsTakeTheirPlace) {
    ListView list = makeList();
    list.setSortKey(1);
    list.setSorted(true);
    addRow(list, "c", "003", "");
    addRow(list, "a", "001", "");
    addRow(list, "b", "002", "");
    EXPECT_EQ(names(list), (std::vector<std::string>{"a", "b", "c"}));
    SongRow* a = list.at(0);
    a->setSubItem(1, "004");
    list.rowChanged(a);
    EXPECT_EQ(names(list), (std::vector<std::string>{"b", "c", "a"}));
    EXPECT_EQ(a->position(), 2);
}

// Selection counts follow removals, inversion and clearing.
TEST(ListView, SelectionFollowsChanges) {
    ListView list = makeList();
    for (const char* n : {"a", "b", "c", "d"})
        list.add(n);
    list.setSelected(list.at(1), true);
    list.setSelected(list.at(3), true);
    list.setCurrent(list.at(1));
    list.removeIf([](const SongRow& r) { return r.text == "b"; });
    EXPECT_EQ(list.selectedCount(), 1);
    EXPECT_EQ(list.current(), nullptr);
    list.invertSelection();
    EXPECT_EQ(list.selectedCount(), 2);
    EXPECT_EQ(names(list), (std::vector<std::string>{"a", "c", "d"}));
    EXPECT_FALSE(list.at(2)->selected());
    list.remove(list.at(0));
    EXPECT_EQ(list.selectedCount(), 1);
    EXPECT_EQ(list.at(0)->position(), 0);
}

// The key index finds every row through any mix of removals, key changes and growth: rows that share a run
// of the table stay reachable when one before them goes.
TEST(ListView, FindsEveryKeyThroughRemovalsAndRenames) {
    ListView list = makeList();
    std::vector<SongRow*> rows;
    for (int i = 0; i < 3000; ++i) {
        rows.push_back(list.add("r"));
        list.setKey(rows.back(), "/music/song" + std::to_string(i) + ".mp3");
    }
    // Every third row goes, every fifth left takes a new key.
    std::vector<std::pair<std::string, SongRow*>> expected;
    for (int i = 0; i < 3000; ++i) {
        SongRow* row = rows[static_cast<std::size_t>(i)];
        if (i % 3 == 0) {
            list.remove(row);
        } else if (i % 5 == 0) {
            list.setKey(row, "renamed" + std::to_string(i));
            expected.emplace_back("renamed" + std::to_string(i), row);
        } else {
            expected.emplace_back("/music/song" + std::to_string(i) + ".mp3", row);
        }
    }
    for (const auto& [key, row] : expected)
        ASSERT_EQ(list.find(key), row) << key;
    for (int i = 0; i < 3000; i += 3)
        EXPECT_EQ(list.find("/music/song" + std::to_string(i) + ".mp3"), nullptr);
    EXPECT_EQ(list.find("/music/song5.mp3"), nullptr);
    list.clear();
    EXPECT_EQ(list.find(expected.front().first), nullptr);
}
