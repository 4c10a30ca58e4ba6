#include "catalogue/NameOrder.h"
#include "FakePlatform.h"

#include <gtest/gtest.h>

using namespace tunedeck;
using namespace tunedeck::catalogue;

namespace {

std::vector<std::string> ordered(const NameOrder& order, const std::vector<std::string>& names) {
    const std::vector<std::string_view> views(names.begin(), names.end());
    std::vector<std::string> out;
    for (const std::size_t i : order.order(views))
        out.push_back(names[i]);
    return out;
}

// A collation that sorts "ch" as a letter after "h", as some locales do.
std::string chAfterH(const std::string& text) {
    test::FakePlatform fake;
    std::string changed;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
        if (c == 'c' && i + 1 < text.size() && std::tolower(static_cast<unsigned char>(text[i + 1])) == 'h') {
            changed += "h\x7f";
            ++i;
        } else {
            changed += text[i];
        }
    }
    return fake.collationKey(changed);
}

} // namespace

// Plain names take our own key only where the platform is seen to order them alike: a locale that sorts a
// pair of letters as one letter of its own, or byte order, keeps the platform's keys for every name.
TEST(NameOrder, UsesItsOwnKeyOnlyWhereThePlatformAgrees) {
    test::FakePlatform fake;
    const NameOrder natural([&](const std::string& s) { return fake.collationKey(s); });
    EXPECT_TRUE(natural.plainKeysHold());

    const NameOrder czech(chAfterH);
    EXPECT_FALSE(czech.plainKeysHold());
    EXPECT_EQ(ordered(czech, {"Haydn", "Chopin", "Debussy"}),
              (std::vector<std::string>{"Debussy", "Haydn", "Chopin"}));

    NullPlatform bytes;
    const NameOrder byteOrder([&](const std::string& s) { return bytes.collationKey(s); });
    EXPECT_FALSE(byteOrder.plainKeysHold());
    EXPECT_EQ(ordered(byteOrder, {"b", "a", "B"}), (std::vector<std::string>{"B", "a", "b"}));
}

struct KeyCase {
    const char* first;
    const char* second;
    int expected; // -1 first orders before second, 0 tie, 1 after
};

class PlainKey : public ::testing::TestWithParam<KeyCase> {};

// Our own key of a plain name: digit runs by value (leading zeros aside), letter case ignored, blanks and
// punctuation before digits before letters; a name with other characters has none.
TEST_P(PlainKey, OrdersPlainNames) {
    const KeyCase& c = GetParam();
    std::string a;
    std::string b;
    ASSERT_TRUE(plainNameKey(c.first, a));
    ASSERT_TRUE(plainNameKey(c.second, b));
    EXPECT_EQ(a < b ? -1 : a == b ? 0 : 1, c.expected) << c.first << " / " << c.second;
}

INSTANTIATE_TEST_SUITE_P(Cases, PlainKey,
                         ::testing::Values(KeyCase{"Track 2", "Track 10", -1},
                                           KeyCase{"track 02", "Track 2", 0}, KeyCase{"ABC", "abc", 0},
                                           KeyCase{"a b", "a-b", -1}, KeyCase{"a-b", "ab", -1},
                                           KeyCase{"9z", "a", -1}, KeyCase{"Song", "Song 1", -1},
                                           KeyCase{"x(1)", "x[1]", -1}));

// Accents, other scripts and very long digit runs are not plain.
TEST(PlainKey, HasNoneForOtherNames) {
    std::string key;
    for (const char* name :
         {"caf\xc3\xa9", "\xe6\x97\xa5\xe6\x9c\xac", "tab\there", "1234567890123456789012345678901"})
        EXPECT_FALSE(plainNameKey(name, key)) << name;
}
