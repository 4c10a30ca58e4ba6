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
