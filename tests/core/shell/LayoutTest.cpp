#include "Form1.h"

#include "FakePlatform.h"
#include "menus/KeyCodes.h"

#include <gtest/gtest.h>

using namespace tunedeck;
using tunedeck::test::FakePlatform;

namespace {

struct ScaledPlatform : FakePlatform {
    double tppX = 15;
    double tppY = 15;
    double twipsPerPixelX() override { return tppX; }
    double twipsPerPixelY() override { return tppY; }
};

// The frame around the client area of a normal window, in twips: borders, title and menu bar.
constexpr int kFrameWidth = 120;
constexpr int kFrameHeight = 720;

// A form laid out as start-up leaves it (split X = 2500, Y = 2000) in a window whose client area is
// 9000 x 6000 twips below the menu bar and above the status bar. Like the front end, it answers a
// requested size by resizing the client area and running the resize handling again.
struct Layout : testing::Test {
    ScaledPlatform platform;
    Form1 form{platform};
    int windowChanges = 0;
    int paneChanges = 0;
    tunedeck::Connection windowListening;
    tunedeck::Connection panesListening;

    Layout() {
        form.window.clientWidthPx = 600;
        form.window.clientHeightPx = 420;
        form.window.statusBarHeightPx = 20;
        form.window.width = 9000 + kFrameWidth;
        form.window.height = 6300 + kFrameHeight;
        form.panes.songview.left = form.panes.songview.top = 0;
        form.panes.imgSplitter.left = 0;
        form.panes.playlistview = {0, 2030, 2500, 2352};
        form.panes.songview2.left = 2530;
        form.panes.songview2.top = 2030;
        windowListening = form.window.changed.connect([this] {
            ++windowChanges;
            form.window.clientWidthPx = static_cast<int>(form.window.width - kFrameWidth) / 15;
            form.window.clientHeightPx = static_cast<int>(form.window.height - kFrameHeight) / 15;
            form.Form_Resize();
        });
        panesListening = form.panes.changed.connect([this] { ++paneChanges; });
    }

    void resizeClient(int widthPx, int heightPx) {
        form.window.clientWidthPx = widthPx;
        form.window.clientHeightPx = heightPx;
        form.Form_Resize();
    }
};

} // namespace

// A resize pass lays the panes out for W x H at the current split, with the grab bars over the gaps and
// panel 1 under the tree.
TEST_F(Layout, ResizeLaysOutPanes) {
    form.Form_Resize();
    const PaneGeometry& p = form.panes;
    EXPECT_EQ(p.songview, (Rect{0, 0, 9000, 2000}));
    EXPECT_EQ(p.playlistview, (Rect{0, 2030, 2500, 3970}));
    EXPECT_EQ(p.songview2, (Rect{2530, 2030, 6470, 3970}));
    EXPECT_EQ(p.imgSplitter, (Rect{0, 1970, 9000, 72}));
    EXPECT_EQ(p.imgSplitter2, (Rect{2500, 2000, 96, 3970}));
    EXPECT_EQ(form.StatusBar1.panel1Width(), 2500);
    EXPECT_EQ(paneChanges, 1);
    EXPECT_EQ(windowChanges, 0);
}

namespace {

struct ClientCase {
    double tppX, tppY;
    int widthPx, heightPx, statusPx;
    int width, height;
};

class ClientSize : public testing::TestWithParam<ClientCase> {};

} // namespace

// The client size converts pixels to twips, rounding halves to the even neighbour, and leaves out the
// status bar.
TEST_P(ClientSize, ConvertsAndRoundsHalfToEven) {
    const ClientCase& c = GetParam();
    ScaledPlatform platform;
    platform.tppX = c.tppX;
    platform.tppY = c.tppY;
    Form1 form(platform);
    form.window.clientWidthPx = c.widthPx;
    form.window.clientHeightPx = c.heightPx;
    form.window.statusBarHeightPx = c.statusPx;
    EXPECT_EQ(form.clientWidth(), c.width);
    EXPECT_EQ(form.clientHeight(), c.height);
}

INSTANTIATE_TEST_SUITE_P(Cases, ClientSize,
                         testing::Values(ClientCase{15, 15, 600, 420, 20, 9000, 6000},
                                         ClientCase{12.5, 7.5, 3, 7, 2, 38, 38},  // 37.5 and 37.5
                                         ClientCase{12.5, 7.5, 5, 9, 4, 62, 38},  // 62.5 and 37.5
                                         ClientCase{12.5, 12.5, 7, 7, 0, 88, 88}, // 87.5
                                         ClientCase{15, 15, 0, 10, 20, 0, -150},
                                         ClientCase{15, 15, 4000, 2500, 30, 60000, 37050}));

// A window made smaller than 1500 twips springs back to 1500 in that dimension, with the panes laid out
// for the 1500-twip window.
TEST_F(Layout, SpringsBackToMinimumSize) {
    form.window.width = 1000;
    form.window.height = 1499;
    resizeClient(58, 40);
    EXPECT_EQ(form.window.width, 1500);
    EXPECT_EQ(form.window.height, 1500);
    EXPECT_EQ(windowChanges, 1);
    // 1380 x 780 twips of client area, 480 above the status bar.
    EXPECT_EQ(form.panes.songview.width, 1380);
    EXPECT_EQ(form.panes.songview.height, 480);
    EXPECT_EQ(form.panes.playlistview.width, 1380);
}

// A minimised window is not laid out, nor is its size corrected.
TEST_F(Layout, MinimisedDoesNothing) {
    form.Form_Resize();
    const PaneGeometry before = form.panes;
    paneChanges = 0;
    form.window.state = WindowState::Minimized;
    form.window.width = 200;
    resizeClient(0, 0);
    EXPECT_EQ(form.window.width, 200);
    EXPECT_EQ(windowChanges, 0);
    EXPECT_EQ(paneChanges, 0);
    EXPECT_EQ(form.panes.songview, before.songview);
    EXPECT_EQ(form.panes.songview2, before.songview2);
    form.window.state = WindowState::Normal;
    form.window.width = 9120;
    resizeClient(600, 420);
    EXPECT_EQ(form.panes.songview2, before.songview2);
    EXPECT_EQ(form.panes.playlistview, before.playlistview);
}

// When W <= X + 60 the tree takes the whole width and songview2, panel 1 and the bar stay; just above,
// the normal layout holds.
TEST_F(Layout, NarrowWindowGivesTreeTheWidth) {
    form.Form_Resize();
    form.panes.songview2.left = 2520; // X = 2490
    resizeClient(170, 420);           // W = 2550 = X + 60
    EXPECT_EQ(form.panes.playlistview.width, 2550);
    EXPECT_EQ(form.panes.songview2.left, 2520);
    EXPECT_EQ(form.panes.songview2.width, 6470);
    EXPECT_EQ(form.panes.imgSplitter2.left, 2500);
    EXPECT_EQ(form.StatusBar1.panel1Width(), 2500);

    resizeClient(171, 420); // W = 2565
    EXPECT_EQ(form.panes.playlistview.width, 2490);
    EXPECT_EQ(form.panes.songview2.width, 45);
    EXPECT_EQ(form.panes.imgSplitter2.left, 2490);
    EXPECT_EQ(form.StatusBar1.panel1Width(), 2490);
}

// When the lower panes' top lies at or below H the top list takes the whole height and the lower panes
// keep their sizes.
TEST_F(Layout, VeryLowWindowGivesTopListTheHeight) {
    form.Form_Resize();
    form.panes.playlistview.top = form.panes.songview2.top = 2025;
    resizeClient(600, 155); // H = 2025
    EXPECT_EQ(form.panes.songview.height, 2025);
    EXPECT_EQ(form.panes.playlistview.height, 3970);
    EXPECT_EQ(form.panes.songview2.height, 3970);
    EXPECT_EQ(form.panes.imgSplitter.top, 1970);
}

namespace {

struct DragCase {
    int pointer; // within the bar, twips
    int barPosition;
};

class HorizontalDrag : public Layout, public testing::WithParamInterface<DragCase> {};
class VerticalDrag : public Layout, public testing::WithParamInterface<DragCase> {};

} // namespace

// The horizontal drag bar follows the pointer between 500 and H - 500 while the panes stay; the release
// lays out at the bar's place.
TEST_P(HorizontalDrag, BoundsThenPlaces) {
    form.Form_Resize();
    form.imgSplitter_MouseDown(10, 20);
    EXPECT_TRUE(form.splitterDrag.imgSplitter);
    EXPECT_TRUE(form.panes.picSplitterVisible);
    EXPECT_EQ(form.panes.picSplitter, (Rect{0, 1970, 9000, 60}));

    form.imgSplitter_MouseMove(10, GetParam().pointer);
    const int y = GetParam().barPosition;
    EXPECT_EQ(form.panes.picSplitter.top, y);
    EXPECT_EQ(form.panes.songview.height, 2000);

    form.imgSplitter_MouseUp(10, GetParam().pointer);
    EXPECT_FALSE(form.splitterDrag.imgSplitter);
    EXPECT_FALSE(form.panes.picSplitterVisible);
    EXPECT_EQ(form.panes.songview, (Rect{0, 0, 9000, y}));
    EXPECT_EQ(form.panes.playlistview, (Rect{0, y + 30, 2500, 6000 - y - 30}));
    EXPECT_EQ(form.panes.songview2, (Rect{2530, y + 30, 6470, 6000 - y - 30}));
    EXPECT_EQ(form.panes.imgSplitter, (Rect{0, y, 8955, 72}));
    EXPECT_EQ(form.panes.imgSplitter2, (Rect{2500, y + 30, 96, 6000 - y - 30}));
}

// Bar top 1970 after the resize pass; H = 6000.
INSTANTIATE_TEST_SUITE_P(Cases, HorizontalDrag,
                         testing::Values(DragCase{-1900, 500}, DragCase{-1470, 500}, DragCase{-1469, 501},
                                         DragCase{1000, 2970}, DragCase{3530, 5500}, DragCase{3531, 5500},
                                         DragCase{9000, 5500}));

// The vertical drag bar follows the pointer between 500 and the window's outer width - 500; the release
// lays the tree, panel 1 and songview2 out at the bar's place.
TEST_P(VerticalDrag, BoundsThenPlaces) {
    form.Form_Resize();
    form.imgSplitter2_MouseDown(30, 40);
    EXPECT_TRUE(form.splitterDrag.imgSplitter2);
    EXPECT_EQ(form.panes.picSplitter, (Rect{2500, 2000, 60, 3970}));

    form.imgSplitter2_MouseMove(GetParam().pointer, 40);
    const int x = GetParam().barPosition;
    EXPECT_EQ(form.panes.picSplitter.left, x);
    EXPECT_EQ(form.panes.playlistview.width, 2500);

    form.imgSplitter2_MouseUp(GetParam().pointer, 40);
    EXPECT_FALSE(form.splitterDrag.imgSplitter2);
    EXPECT_FALSE(form.panes.picSplitterVisible);
    EXPECT_EQ(form.panes.playlistview, (Rect{0, 2030, x, 3970}));
    EXPECT_EQ(form.panes.songview2, (Rect{x + 30, 2030, 9000 - x - 30, 3970}));
    EXPECT_EQ(form.panes.imgSplitter2, (Rect{x, 2000, 96, 3970}));
    EXPECT_EQ(form.StatusBar1.panel1Width(), x);
}

// Bar left 2500; outer width 9120.
INSTANTIATE_TEST_SUITE_P(Cases, VerticalDrag,
                         testing::Values(DragCase{-2500, 500}, DragCase{-2000, 500}, DragCase{-1999, 501},
                                         DragCase{500, 3000}, DragCase{6120, 8620}, DragCase{6121, 8620},
                                         DragCase{20000, 8620}));

// A maximised window bounds the vertical drag by its actual width, not by its saved normal bounds.
TEST_F(Layout, MaximisedVerticalDragUsesClientWidth) {
    form.Form_Resize();
    form.window.state = WindowState::Maximized;
    form.window.width = 5000;
    form.imgSplitter2_MouseDown(0, 0);
    form.imgSplitter2_MouseMove(20000, 0);
    EXPECT_EQ(form.panes.picSplitter.left, 8500);
}

// A click on a bar without a move: the vertical one lays out at the same split; the horizontal one,
// whose bar stands 30 above the split after a resize pass, shortens the top list by 30.
TEST_F(Layout, ClickWithoutMove) {
    form.Form_Resize();
    const PaneGeometry before = form.panes;
    form.imgSplitter2_MouseDown(5, 5);
    form.imgSplitter2_MouseUp(5, 5);
    EXPECT_EQ(form.panes.playlistview, before.playlistview);
    EXPECT_EQ(form.panes.songview2, before.songview2);

    form.imgSplitter_MouseDown(5, 5);
    form.imgSplitter_MouseUp(5, 5);
    EXPECT_EQ(form.panes.songview.height, 1970);
    EXPECT_EQ(form.panes.playlistview.top, 2000);
    EXPECT_EQ(form.panes.songview2.top, 2000);
    EXPECT_EQ(form.panes.playlistview.height, 4000);

    // The bar now stands at the split, so the next click changes nothing.
    form.imgSplitter_MouseDown(5, 5);
    form.imgSplitter_MouseUp(5, 5);
    EXPECT_EQ(form.panes.songview.height, 1970);
}

// Moves and releases without a press on the bar do nothing.
TEST_F(Layout, MovesOutsideADragDoNothing) {
    form.Form_Resize();
    const PaneGeometry before = form.panes;
    paneChanges = 0;
    form.imgSplitter_MouseMove(0, 1000);
    form.imgSplitter_MouseUp(0, 1000);
    form.imgSplitter2_MouseMove(1000, 0);
    form.imgSplitter2_MouseUp(1000, 0);
    EXPECT_EQ(paneChanges, 0);
    EXPECT_EQ(form.panes.picSplitter, before.picSplitter);
    EXPECT_FALSE(form.panes.picSplitterVisible);
    EXPECT_EQ(form.panes.songview, before.songview);
    EXPECT_EQ(form.panes.playlistview, before.playlistview);
}

// Placing a splitter raises the split to 500 through its argument; a split beyond the client area moves
// the panes but leaves the sizes that would be negative as they were.
TEST_F(Layout, PlacingClampsAndSkipsNegativeSizes) {
    form.Form_Resize();
    int y = 120;
    form.placeHorizontalSplitter(y);
    EXPECT_EQ(y, 500);
    EXPECT_EQ(form.panes.songview.height, 500);
    int x = -20;
    form.placeVerticalSplitter(x);
    EXPECT_EQ(x, 500);
    EXPECT_EQ(form.panes.playlistview.width, 500);
    EXPECT_EQ(form.panes.songview2.left, 530);

    y = 5990; // below H - 30: the lower panes would get -20
    form.placeHorizontalSplitter(y);
    EXPECT_EQ(form.panes.songview.height, 5990);
    EXPECT_EQ(form.panes.playlistview.top, 6020);
    EXPECT_EQ(form.panes.playlistview.height, 5470);
    EXPECT_EQ(form.panes.imgSplitter2.height, 5470);

    y = 6100; // at or below H + 30
    form.placeHorizontalSplitter(y);
    EXPECT_EQ(form.panes.songview.height, 5970);
    EXPECT_EQ(form.panes.songview2.top, 6130);
    EXPECT_EQ(form.panes.songview2.height, 5470);

    x = 9500; // beyond W: songview2 only moves
    form.placeVerticalSplitter(x);
    EXPECT_EQ(form.panes.playlistview.width, 9500);
    EXPECT_EQ(form.panes.songview2.left, 9530);
    EXPECT_EQ(form.panes.songview2.width, 8470);
}

// Screens wider than 32767 twips keep working: the layout holds 32-bit numbers.
TEST_F(Layout, WideScreens) {
    form.window.width = 60000 + kFrameWidth;
    form.panes.songview2.left = 40030;
    resizeClient(4000, 420);
    EXPECT_EQ(form.panes.songview.width, 60000);
    EXPECT_EQ(form.panes.playlistview.width, 40000);
    EXPECT_EQ(form.panes.songview2.width, 19970);
    form.imgSplitter2_MouseDown(0, 0);
    form.imgSplitter2_MouseMove(15000, 0);
    form.imgSplitter2_MouseUp(15000, 0);
    EXPECT_EQ(form.panes.playlistview.width, 55000);
    EXPECT_EQ(form.panes.songview2.width, 4970);
}

// The find bar takes its height from songview's top only while it shows: hidden, songview stands where the
// layout puts it; shown, the bar lies over songview's place and the split and the lower panes stay put,
// through a resize and a splitter drag alike.
TEST_F(Layout, FindBarTakesItsHeightOnlyWhileShown) {
    form.panes.findBarHeight = 330;
    form.Form_Resize();
    EXPECT_EQ(form.panes.findBar().height, 0);
    EXPECT_EQ(form.panes.songviewShown(), (Rect{0, 0, 9000, 2000}));

    form.itemfind_Click();
    EXPECT_EQ(form.panes.findBar(), (Rect{0, 0, 9000, 330}));
    EXPECT_EQ(form.panes.songviewShown(), (Rect{0, 330, 9000, 1670}));
    EXPECT_EQ(form.panes.songview, (Rect{0, 0, 9000, 2000}));
    resizeClient(700, 420);
    EXPECT_EQ(form.panes.songviewShown(), (Rect{0, 330, 10500, 1670}));
    EXPECT_EQ(form.panes.playlistview.top, 2030);
    int y = 600;
    form.placeHorizontalSplitter(y);
    EXPECT_EQ(form.panes.songviewShown(), (Rect{0, 330, 10500, 270}));
    // A split lower than the bar leaves songview no height, never a negative one.
    form.panes.songview.height = 200;
    EXPECT_EQ(form.panes.findBar().height, 200);
    EXPECT_EQ(form.panes.songviewShown().height, 0);

    form.txtFind_KeyDown(kEscape);
    EXPECT_EQ(form.panes.songviewShown(), form.panes.songview);
}
