#include "metadata/Genres.h"
#include "FakePlatform.h"
#include "Form1.h"

#include <gtest/gtest.h>

using namespace tunedeck;

namespace {

// The whole table names 0..191 as taggers write them, keeping the old spellings of 5, 29 and 40.
TEST(Genres, NamesStandAtTheirNumbers) {
    const std::pair<int, const char*> cases[] = {
        {0, "Blues"},
        {1, "Classic Rock"},
        {5, "funk"},
        {12, "Other"},
        {14, "R&B"},
        {22, "Death Metal"},
        {25, "Euro-Techno"},
        {29, "Jazz+Funk"},
        {33, "Instrumental"},
        {37, "Sound Clip"},
        {40, "AlternRock"},
        {43, "Punk"},
        {44, "Space"},
        {50, "Darkwave"},
        {79, "Hard Rock"},
        {80, "Folk"},
        {123, "A Cappella"},
        {125, "Dance Hall"},
        {141, "Christian Rock"},
        {147, "Synthpop"},
        {185, "Neue Deutsche Welle"},
        {190, "Garage Rock"},
        {191, "Psybient"},
    };
    ASSERT_EQ(kAllGenreNames.size(), 192u);
    for (const auto& [number, name] : cases)
        EXPECT_EQ(kAllGenreNames[static_cast<std::size_t>(number)], name) << number;
    for (std::size_t i = 0; i < kAllGenreNames.size(); ++i)
        EXPECT_FALSE(kAllGenreNames[i].empty()) << i;
}

// The listed part is the front of the whole table, so a list position is a genre number either way.
TEST(Genres, ListedNamesAreTheFrontOfTheTable) {
    ASSERT_LE(kGenreNames.size(), kAllGenreNames.size());
    for (std::size_t i = 0; i < kGenreNames.size(); ++i)
        EXPECT_EQ(kGenreNames[i], kAllGenreNames[i]);
}

// A name gives its number in any letter case, other taggers' spellings included; anything else gives -1.
TEST(Genres, NameGivesItsNumber) {
    const std::pair<const char*, int> cases[] = {
        {"Blues", 0},
        {"FUNK", 5},
        {"funk", 5},
        {"jazz+funk", 29},
        {"Jazz-Funk", 29},
        {"AlternRock", 40},
        {"Alternative Rock", 40},
        {"Alt. Rock", 40},
        {"Folk", 80},
        {"Folk-Rock", 81},
        {"Folk Rock", 81},
        {"Avant-garde", 90},
        {"Avantgarde", 90},
        {"Dancehall", 125},
        {"jpop", 146},
        {"Psybient", 191},
        {"", -1},
        {"Folk ", -1},
        {"Polka Dot", -1},
        {"(80)", -1},
    };
    for (const auto& [name, number] : cases)
        EXPECT_EQ(genreNumber(name), number) << name;
    // Every name of the table finds its own number first.
    for (std::size_t i = 0; i < kAllGenreNames.size(); ++i)
        EXPECT_EQ(genreNumber(kAllGenreNames[i]), static_cast<int>(i)) << kAllGenreNames[i];
}

// initGenres fills the window's table in the same order, so a list position is a genre number.
TEST(Genres, InitGenresFillsTheWindowsTable) {
    test::FakePlatform platform;
    Form1 form(platform);
    form.initGenres();
    ASSERT_EQ(form.catalogue.genreNames.size(), kGenreNames.size());
    for (std::size_t i = 0; i < kGenreNames.size(); ++i)
        EXPECT_EQ(form.catalogue.genreNames[i], kGenreNames[i]);
}

} // namespace
