#include "util/AsciiText.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

using namespace tunedeck;

struct FoldCase {
    std::string_view a;
    std::string_view b;
    bool equal;
};

// Only A-Z fold: letters past ASCII, in UTF-8 or Windows-1252, keep their case, and so do the bytes that
// sit 32 apart from letters ('@' and '`', '[' and '{').
TEST(AsciiText, OnlyAsciiLettersFold) {
    const FoldCase cases[] = {
        {"Song.MP3", "song.mp3", true},  {"", "", true},    {"abc", "abcd", false}, {"\xC9", "\xE9", false},
        {"\xC3\x89", "\xC3\xA9", false}, {"@", "`", false}, {"[", "{", false},      {"Z", "z", true},
        {"UseTag", "usetag", true},
    };
    for (const FoldCase& c : cases)
        EXPECT_EQ(equalsNoCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
    EXPECT_EQ(asciiLower("Caf\xC3\x89 ABC"), "caf\xC3\x89 abc");
}

// The ends and starts of a text compare folded; a text shorter than what it is held against never matches.
TEST(AsciiText, StartsAndEnds) {
    EXPECT_TRUE(endsWithNoCase("a.Mp3", ".mp3"));
    EXPECT_TRUE(endsWithNoCase(".mp3", ".MP3"));
    EXPECT_FALSE(endsWithNoCase("mp3", ".mp3"));
    EXPECT_FALSE(endsWithNoCase("a.mp4", ".mp3"));
    EXPECT_TRUE(startsWithNoCase("FILE:///x", "file:"));
    EXPECT_FALSE(startsWithNoCase("fil", "file:"));
}

} // namespace
