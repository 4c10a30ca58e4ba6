#include "models/ListView.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>

using namespace tunedeck;

namespace {

ListView makeList() {
    return ListView({{"Name", 100, Align::Left, SortKind::Text}, {"#", 100, Align::Left, SortKind::Number}});
}

// Texts that share long beginnings, hold zero bytes and bytes above 0x7F, and repeat: the cases where a sort
// on the keys' first bytes must fall back to the whole key.
std::vector<std::string> awkwardTexts() {
    std::mt19937 gen(7);
    const std::string alphabet = std::string("ab\0\x7f\x80\xff", 6);
    const std::string stems[] = {"", "same prefix ", "same prefix and more ", "x"};
    std::vector<std::string> out;
    for (int i = 0; i < 600; ++i) {
        std::string t = stems[gen() % 4];
        const int n = static_cast<int>(gen() % 12);
        for (int k = 0; k < n; ++k)
            t += alphabet[gen() % alphabet.size()];
        out.push_back(t);
    }
    return out;
}

} // namespace

// Arranging by a text column orders rows exactly as their whole keys compare, equal keys in arrival order,
// both ways.
TEST(ListViewSort, MatchesAStableSortOfTheKeys) {
    const auto texts = awkwardTexts();
    for (int order = 0; order < 2; ++order) {
        ListView list = makeList();
        std::vector<std::pair<std::string, int>> expected;
        for (int i = 0; i < static_cast<int>(texts.size()); ++i) {
            SongRow* row = list.add(texts[static_cast<std::size_t>(i)]);
            row->setSubItem(1, std::to_string(i));
            expected.emplace_back(texts[static_cast<std::size_t>(i)], i);
        }
        std::stable_sort(expected.begin(), expected.end(), [order](const auto& a, const auto& b) {
            return order == 0 ? a.first < b.first : b.first < a.first;
        });
        list.setSortOrder(order);
        list.setSorted(true);
        ASSERT_EQ(list.count(), static_cast<int>(expected.size()));
        for (int p = 0; p < list.count(); ++p) {
            const SongRow* row = list.at(p);
            EXPECT_EQ(row->position(), p);
            EXPECT_EQ(row->text, expected[static_cast<std::size_t>(p)].first) << p;
            EXPECT_EQ(row->subItem(1), std::to_string(expected[static_cast<std::size_t>(p)].second)) << p;
        }
    }
}

// A row added to a sorted list lands where a full sort would put it.
TEST(ListViewSort, InsertsWhereASortWould) {
    const auto texts = awkwardTexts();
    ListView list = makeList();
    list.setSorted(true);
    for (const std::string& t : texts)
        list.add(t);
    std::vector<std::string> shown;
    for (const SongRow* row : list.rows())
        shown.push_back(row->text);
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    list.setSorted(false);
    list.setSorted(true);
    for (int p = 0; p < list.count(); ++p)
        EXPECT_EQ(list.at(p)->text, shown[static_cast<std::size_t>(p)]);
}

// Rows that arrive together in an arranged list take the places single adds would have given them, equal
// rows after the ones already there and in arrival order, by text and by number, both ways.
TEST(ListViewSort, ArrivalsMergeAsSingleAddsWouldPlaceThem) {
    const auto texts = awkwardTexts();
    for (const int column : {0, 1}) {
        for (int order = 0; order < 2; ++order) {
            ListView one = makeList();
            ListView many = makeList();
            for (ListView* list : {&one, &many}) {
                list->setSortKey(column);
                list->setSortOrder(order);
                list->setSorted(true);
            }
            auto fill = [&](ListView& list, std::size_t from, std::size_t to) {
                for (std::size_t i = from; i < to; ++i) {
                    SongRow* row = list.add(texts[i]);
                    row->setSubItem(1, std::to_string(i % 37));
                    list.rowChanged(row);
                }
            };
            fill(one, 0, texts.size());
            fill(many, 0, 400);
            {
                ListView::Arrivals arrivals(many);
                fill(many, 400, texts.size());
            }
            EXPECT_TRUE(many.sorted());
            ASSERT_EQ(many.count(), one.count());
            for (int p = 0; p < one.count(); ++p) {
                EXPECT_EQ(many.at(p)->position(), p);
                EXPECT_EQ(many.at(p)->text, one.at(p)->text) << column << order << " at " << p;
                EXPECT_EQ(many.at(p)->subItem(1), one.at(p)->subItem(1)) << column << order << " at " << p;
            }
        }
    }
}

// A few rows arriving in a long arranged list look at a few of its rows, not at all of them (no new sort).
TEST(ListViewSort, FewArrivalsLookAtFewRows) {
    ListView list = makeList();
    int keys = 0;
    list.setCollator([&keys](const std::string& text) {
        ++keys;
        return text;
    });
    for (int i = 0; i < 10000; ++i)
        list.add("song " + std::to_string(100000 + i * 2));
    list.setSorted(true);
    keys = 0;
    {
        ListView::Arrivals arrivals(list);
        for (int i = 0; i < 10; ++i)
            list.add("song " + std::to_string(100001 + i * 1000));
    }
    EXPECT_LE(keys, 10 + 10 * 15);
    for (int p = 1; p < list.count(); ++p)
        EXPECT_LT(list.at(p - 1)->text, list.at(p)->text);
}

// Rows changed while arrivals are held stay in place until the end, then take their sorted places among the
// others with the new rows, as if each had been changed alone.
TEST(ListViewSort, RowsChangedDuringArrivalsTakeTheirPlaces) {
    ListView list = makeList();
    std::vector<SongRow*> made;
    for (int i = 0; i < 200; ++i)
        made.push_back(list.add("row " + std::to_string(1000 + i)));
    list.setSorted(true);
    {
        ListView::Arrivals arrivals(list);
        for (int i = 0; i < 200; i += 7) {
            made[static_cast<std::size_t>(i)]->text = "row " + std::to_string(1500 - i);
            list.rowChanged(made[static_cast<std::size_t>(i)]);
            list.rowChanged(made[static_cast<std::size_t>(i)]); // told twice, placed once
        }
        EXPECT_EQ(list.at(0), made[0]);
        for (int i = 0; i < 20; ++i)
            list.add("row " + std::to_string(1100 + i * 10) + "b");
    }
    ASSERT_EQ(list.count(), 220);
    for (int p = 0; p < list.count(); ++p) {
        EXPECT_EQ(list.at(p)->position(), p);
        if (p > 0) {
            EXPECT_LT(list.at(p - 1)->text, list.at(p)->text) << p;
        }
    }
}
