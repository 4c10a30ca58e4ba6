#include "metadata/Genres.h"
#include "FakePlatform.h"
#include "Form1.h"

#include <gtest/gtest.h>

using namespace tunedeck;

namespace {

// The table holds the first 44 ID3v1 names by number, with "funk" in lower case at 5.
TEST(Genres, NamesStandAtTheirNumbers) {
    const std::pair<int, const char*> cases[] = {
        {0, "Blues"},         {1, "Classic Rock"}, {5, "funk"},         {12, "Other"},
        {14, "R&B"},          {22, "Death Metal"}, {25, "Euro-Techno"}, {29, "Jazz+Funk"},
        {33, "Instrumental"}, {37, "Sound Clip"},  {40, "AlternRock"},  {43, "Punk"},
    };
    ASSERT_EQ(kGenreNames.size(), 44u);
    for (const auto& [number, name] : cases)
        EXPECT_EQ(kGenreNames[static_cast<std::size_t>(number)], name) << number;
}

// initGenres fills the window's table in the same order, so a list position is a genre number.
TEST(Genres, InitGenresFillsTheWindowsTable) {
    test::FakePlatform platform;
    Form1 form(platform);
    form.initGenres();
    ASSERT_EQ(form.catalogue.genreNames.size(), 44u);
    for (std::size_t i = 0; i < kGenreNames.size(); ++i)
        EXPECT_EQ(form.catalogue.genreNames[i], kGenreNames[i]);
}

} // namespace
