#include "playlists/PlaylistOrder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace tunedeck::playlists;

struct KeyCase {
    std::string key;
    int position;
};

// Only a key that itemKey itself makes gives a position back; everything else is no position.
TEST(PlaylistOrder, KeyPositionReadsOnlyItsOwnKeys) {
    const KeyCase cases[] = {
        {"Key0", 0},           {"Key12", 12},          {"Key2147483647", 2147483647},
        {"Key2147483648", -1}, {"Key07", -1},          {"Key", -1},
        {"Key-1", -1},         {"Key1x", -1},          {"key1", -1},
        {"/music/a.mp3", -1},  {"Key99999999999", -1}, {"", -1},
    };
    for (const KeyCase& c : cases)
        EXPECT_EQ(keyPosition(c.key), c.position) << c.key;
    for (int p : {0, 1, 9, 10, 99999, 2147483647})
        EXPECT_EQ(keyPosition(itemKey(p)), p);
}

// The "#" column pads to three digits and no further.
TEST(PlaylistOrder, OrderTextPadsToThreeDigits) {
    EXPECT_EQ(orderText(1), "001");
    EXPECT_EQ(orderText(42), "042");
    EXPECT_EQ(orderText(100), "100");
    EXPECT_EQ(orderText(123456), "123456");
}

} // namespace
