#include "catalogue/SongFilter.h"
#include "models/ListView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using tunedeck::Column;
using tunedeck::ListView;
using tunedeck::SongRow;
using tunedeck::catalogue::SongFilter;

struct FilterCase {
    const char* typed;
    bool kept;
};

// One song: "Déjà Vu" by Crosby, Stills & Nash on "Déjà Vu", category Rock, 5:00 and a size that the find
// does not look at.
class SongFilterTest : public ::testing::TestWithParam<FilterCase> {
protected:
    SongFilterTest() {
        row = list.add("D\xC3\xA9j\xC3\xA0 Vu");
        row->setSubItem(1, "Crosby, Stills & Nash");
        row->setSubItem(2, "Live 1970");
        row->setSubItem(3, "5:00");
        row->setSubItem(4, "Rock");
        row->setSubItem(5, "4,096KB");
    }
    ListView list{std::vector<Column>(6)};
    SongRow* row = nullptr;
};

TEST_P(SongFilterTest, KeepsRowsHoldingEveryWord) {
    const SongFilter filter(GetParam().typed, {0, 1, 2, 4});
    EXPECT_EQ(filter.matches(*row), GetParam().kept) << GetParam().typed;
}

INSTANTIATE_TEST_SUITE_P(Words, SongFilterTest,
                         ::testing::Values(FilterCase{"deja", true},               // accents typed without
                                           FilterCase{"D\xC3\x89J\xC3\x80", true}, // capitals with accents
                                           FilterCase{"vu stills", true},          // two words, two columns
                                           FilterCase{"  rock   1970 ", true},     // spaces around words
                                           FilterCase{"rock jazz", false},         // every word must be there
                                           FilterCase{"vu crosby", true},
                                           FilterCase{"vucrosby", false},  // no word across columns
                                           FilterCase{"vu\ncrosby", true}, // a line break parts words
                                           FilterCase{"5:00", false},      // Length is not looked at
                                           FilterCase{"4,096", false},     // nor Size
                                           FilterCase{"", true},           // nothing typed keeps all
                                           FilterCase{"   ", true}));

// Nothing typed, or only spaces, is no filter at all.
TEST(SongFilter, BlankTextIsEmpty) {
    EXPECT_TRUE(SongFilter("", {0}).empty());
    EXPECT_TRUE(SongFilter(" \t ", {0}).empty());
    EXPECT_FALSE(SongFilter("a", {0}).empty());
}

} // namespace
