#include "FakePlatform.h"
#include "Form1.h"
#include "TempDir.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>

using namespace tunedeck;
using tunedeck::test::FakePlatform;
using tunedeck::test::TempDir;
using tunedeck::test::writeFile;

namespace {

// As the front end does: the window shows at the size the model gives it (15 twips a pixel, a menu bar of
// 20 pixels over the client area), then gets a resize pass.
struct ShowingPlatform : FakePlatform {
    Form1* form = nullptr;
    void showMainWindow() override {
        FakePlatform::showMainWindow();
        form->window.clientWidthPx = static_cast<int>(form->window.width / 15);
        form->window.clientHeightPx = static_cast<int>(form->window.height / 15) - 20;
        form->window.statusBarHeightPx = 20;
        form->Form_Resize();
    }
};

struct GrowthCase {
    const char* name;
    FontGrowth growth;
    const char* window; // the [Window] section saved, or "" for a first start
    int width, height;  // the window's outer size it opens with, in twips
    int x, y;           // the split it opens with
};

class GrownLayout : public testing::TestWithParam<GrowthCase> {
protected:
    TempDir dir;
    ShowingPlatform platform;
    std::string home = dir.file("home");
    std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";

    GrownLayout() {
        platform.programDir = dir.file("bin");
        platform.configDir = dir.file("config");
        std::filesystem::create_directories(platform.programDir);
        ::setenv("HOME", home.c_str(), 1);
    }
    ~GrownLayout() override { ::setenv("HOME", savedHome.c_str(), 1); }

    std::unique_ptr<Form1> load() {
        auto form = std::make_unique<Form1>(platform);
        platform.form = form.get();
        EXPECT_TRUE(form->Form_Load());
        return form;
    }
};

} // namespace

// The default window and split grow with the screen's font as the dialogs do (a font no larger than the
// design font leaves them as drawn); bounds and a split that were saved open as saved.
TEST_P(GrownLayout, DefaultsGrowWithTheFont) {
    const GrowthCase& c = GetParam();
    platform.grownFont = c.growth;
    writeFile(dir.file("bin/tunedeck.ini"), std::string("[Options]\nSetup=Yes\n[Window]\n") + c.window);
    auto form = load();
    EXPECT_EQ(form->window.width, c.width);
    EXPECT_EQ(form->window.height, c.height);
    EXPECT_EQ(form->panes.playlistview.width, c.x);
    EXPECT_EQ(form->panes.songview.height, c.y);
    EXPECT_EQ(form->panes.songview2.left, c.x + 30);
    EXPECT_EQ(form->panes.songview2.top, c.y + 30);
}

INSTANTIATE_TEST_SUITE_P(Fonts, GrownLayout,
                         testing::Values(GrowthCase{"DesignFont", {1, 1}, "", 7260, 6432, 2172, 2472},
                                         GrowthCase{"SmallerFont", {0.8, 0.9}, "", 7260, 6432, 2172, 2472},
                                         GrowthCase{"LargerFont", {1.5, 1.25}, "", 10890, 8040, 3258, 3090},
                                         GrowthCase{"Saved",
                                                    {1.5, 1.25},
                                                    "Width=9000\nHeight=7000\nMiddleX=2500\nMiddleY=2600\n",
                                                    9000,
                                                    7000,
                                                    2500,
                                                    2600}),
                         [](const auto& param) { return std::string(param.param.name); });

// A grown default window still opens whole on a small screen (1280x800 at twice the scale: 640x400 pixels
// of 15 twips), with every pane inside it.
TEST_F(GrownLayout, GrownWindowOpensWholeOnASmallScreen) {
    platform.grownFont = {1.5, 1.5};
    platform.screenAreas = {{0, 0, 9600, 6000}};
    writeFile(dir.file("bin/tunedeck.ini"), "[Options]\nSetup=Yes\n");
    auto form = load();
    EXPECT_GE(form->window.left, 0);
    EXPECT_GE(form->window.top, 0);
    EXPECT_LE(form->window.left + form->window.width, 9600);
    EXPECT_LE(form->window.top + form->window.height, 6000);
    const int h = form->clientHeight();
    EXPECT_LE(form->panes.songview2.top + form->panes.songview2.height, h);
    EXPECT_LE(form->panes.songview2.left + form->panes.songview2.width, form->clientWidth());
    EXPECT_GT(form->panes.songview2.height, 0);
}
