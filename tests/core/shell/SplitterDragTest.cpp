#include "shell/SplitterDrag.h"

#include <gtest/gtest.h>

namespace {

using tunedeck::SplitterDrag;

struct BarCase {
    int position;
    int extent;
    int expected;
};

// The drag bar keeps its margin from both ends; where the extent has no room for both, a pointer inside
// the first margin still gets it.
TEST(SplitterDrag, BarKeepsItsMargins) {
    constexpr int kMargin = 1500;
    const BarCase cases[] = {
        {4000, 9000, 4000}, {1500, 9000, 1500},  {1499, 9000, 1500}, {-200, 9000, 1500}, {7500, 9000, 7500},
        {7501, 9000, 7500}, {40000, 9000, 7500}, {2000, 2000, 500},  {100, 2000, 1500},
    };
    for (const BarCase& c : cases)
        EXPECT_EQ(SplitterDrag::barPosition(c.position, c.extent, kMargin), c.expected)
            << c.position << " in " << c.extent;
}

} // namespace
