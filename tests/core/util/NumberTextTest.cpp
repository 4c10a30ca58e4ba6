#include "util/NumberText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace tunedeck;

// Sizes round to whole kilobytes, halves away from zero, and group with the separator given; under half a
// kilobyte only "KB" shows.
TEST(NumberText, KilobyteTexts) {
    struct Case {
        long long bytes;
        const char* separator;
        const char* text;
    };
    const Case cases[] = {
        {0, ",", "KB"},
        {511, ",", "KB"},
        {512, ",", "1KB"},
        {1535, ",", "1KB"},
        {1536, ",", "2KB"},
        {4000000, ",", "3,906KB"},
        {4000000, ".", "3.906KB"},
        {4000000000LL, "\xE2\x80\xAF",
         "3\xE2\x80\xAF"
         "906\xE2\x80\xAF"
         "250KB"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kilobyteText(c.bytes, c.separator), c.text) << c.bytes;
        EXPECT_EQ(roundedKilobytes(c.bytes) > 0, std::string(c.text) != "KB") << c.bytes;
    }
}

// Numbers pad with zeros to the width; wider and negative numbers stand as they are.
TEST(NumberText, ZeroPadding) {
    const std::pair<int, const char*> cases[] = {{0, "000"},   {7, "007"},     {42, "042"},
                                                 {100, "100"}, {1234, "1234"}, {-5, "-5"}};
    for (const auto& [value, text] : cases)
        EXPECT_EQ(zeroPadded(value, 3), text) << value;
}

} // namespace
