#include "util/Duration.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

using namespace tunedeck;

// A shown length reads back as its seconds, hours included; a text without ':' (an empty cell, a failed
// row's text) counts as no length.
TEST(Duration, ShownLengthsReadBack) {
    const std::pair<std::string_view, long long> cases[] = {
        {"0:00", 0},           {"4:46", 286}, {"59:59", 3599}, {"1:00:00", 3600}, {"1:02:05", 3725},
        {"100:00:00", 360000}, {"", 0},       {"junk", 0},     {"285", 0},
    };
    for (const auto& [text, seconds] : cases) {
        EXPECT_EQ(durationSeconds(text), seconds) << text;
        if (seconds > 0) {
            EXPECT_EQ(durationText(static_cast<double>(seconds)), text);
        }
    }
}

} // namespace
