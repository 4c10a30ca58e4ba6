#include "util/SearchText.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

using tunedeck::searchFolded;

struct FoldCase {
    std::string_view text;
    std::string_view folded;
};

// Case and accents go, in precomposed and decomposed forms alike; letters that fold to two do so; other
// scripts keep their letters, small, and bytes that are not UTF-8 pass through.
TEST(SearchText, FoldsCaseAndAccents) {
    const FoldCase cases[] = {
        {"Beyonc\xC3\xA9", "beyonce"},     // é
        {"BEYONC\xC3\x89", "beyonce"},     // É
        {"Beyonce\xCC\x81", "beyonce"},    // e + combining acute
        {"Sigur R\xC3\xB3s", "sigur ros"}, // ó
        {"Mot\xC3\xB6rhead", "motorhead"}, // ö
        {"Stra\xC3\x9F"
         "e",
         "strasse"},            // ß
        {"\xC3\x86on", "aeon"}, // Æ
        {"\xC5\x81\xC3\xB3"
         "d\xC5\xBA",
         "lodz"}, // Łódź
        {"\xC4\x8C"
         "esk\xC3\xBD",
         "cesky"},                                                                // Český
        {"\xC5\x92uvre", "oeuvre"},                                               // Œ
        {"\xD0\x9A\xD0\x98\xD0\x9D\xD0\x9E", "\xD0\xBA\xD0\xB8\xD0\xBD\xD0\xBE"}, // КИНО -> кино
        {"\xCE\x91\xCE\x92", "\xCE\xB1\xCE\xB2"},                                 // ΑΒ -> αβ
        {"2 \xC3\x97 3", "2 \xC3\x97 3"},                                         // × stays
        {"\xE6\x97\xA5\xE6\x9C\xAC", "\xE6\x97\xA5\xE6\x9C\xAC"},                 // 日本 stays
        {"Caf\xE9", "caf\xE9"}, // a lone Windows-1252 byte stays
        {"\xC3", "\xC3"},       // a cut sequence stays
        {"", ""},
    };
    for (const FoldCase& c : cases)
        EXPECT_EQ(searchFolded(c.text), c.folded) << c.text;
}

} // namespace
