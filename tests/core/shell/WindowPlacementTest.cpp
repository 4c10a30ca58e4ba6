#include "shell/WindowPlacement.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

using namespace tunedeck;

namespace {

// At 15 twips a pixel: a 1920 x 1080 screen less a 40-pixel panel, and a 1280 x 960 one to its right.
const Rect kMain{0, 0, 28800, 15600};
const Rect kRight{28800, 0, 19200, 14400};
const Rect kPanelOnTop{0, 600, 28800, 15000};

struct PlacementCase {
    const char* name;
    WindowBounds saved;
    std::vector<Rect> screens;
    WindowBounds placed;
};

} // namespace

namespace tunedeck {

void PrintTo(const WindowBounds& b, std::ostream* os) {
    *os << "{" << b.left << ", " << b.top << ", " << b.width << ", " << b.height << "}";
}

} // namespace tunedeck

namespace {

void PrintTo(const PlacementCase& c, std::ostream* os) {
    *os << c.name;
}

class Placement : public testing::TestWithParam<PlacementCase> {};

} // namespace

// Bounds wholly on the screens stay; bounds saved on a screen that is gone, or on a larger one, come back
// whole onto the screen they overlap most (the first, the primary, when none), at least the smallest window
// and at most the screen, moved no further than needed; without known screens nothing moves.
TEST_P(Placement, BringsTheWindowWholeOntoAScreen) {
    const PlacementCase& c = GetParam();
    EXPECT_EQ(placeOnScreens(c.saved, c.screens, 1500), c.placed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Placement,
    testing::Values(
        PlacementCase{"OnTheScreenStays", {1392, 1800, 7260, 6432}, {kMain}, {1392, 1800, 7260, 6432}},
        PlacementCase{
            "FractionsStay", {1392.5, 1800.25, 7260.5, 6432}, {kMain}, {1392.5, 1800.25, 7260.5, 6432}},
        PlacementCase{"OnAScreenThatIsGone", {30000, 1500, 9000, 7500}, {kMain}, {19800, 1500, 9000, 7500}},
        PlacementCase{
            "AcrossTwoScreensStays", {25000, 1000, 9000, 6000}, {kMain, kRight}, {25000, 1000, 9000, 6000}},
        PlacementCase{"PartlyOffTheRight", {25000, 1000, 9000, 6000}, {kMain}, {19800, 1000, 9000, 6000}},
        PlacementCase{"LargerThanTheScreen", {-500, -300, 40000, 20000}, {kMain}, {0, 0, 28800, 15600}},
        PlacementCase{"AboveAndLeftOfIt", {-20000, -9000, 9000, 7500}, {kMain}, {0, 0, 9000, 7500}},
        PlacementCase{
            "MostlyOnTheSecondScreen", {40000, 2000, 9000, 6000}, {kMain, kRight}, {39000, 2000, 9000, 6000}},
        PlacementCase{
            "BelowTheShorterScreen", {30000, 13000, 9000, 6000}, {kMain, kRight}, {30000, 8400, 9000, 6000}},
        PlacementCase{"ATinyCorner", {28000, 15000, 705, 330}, {kMain}, {27300, 14100, 1500, 1500}},
        PlacementCase{"UnderThePanel", {1000, 0, 9000, 6000}, {kPanelOnTop}, {1000, 600, 9000, 6000}},
        PlacementCase{
            "MirroredScreens", {25000, 1000, 9000, 6000}, {kMain, kMain}, {19800, 1000, 9000, 6000}},
        PlacementCase{
            "FarBeyondEveryScreen", {5e8, -5e8, 9000, 6000}, {kRight, kMain}, {39000, 0, 9000, 6000}},
        PlacementCase{"NoScreensKnown", {30000, 1500, 9000, 7500}, {}, {30000, 1500, 9000, 7500}}),
    [](const auto& p) { return std::string(p.param.name); });
