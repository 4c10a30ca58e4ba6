#include "dialogs/frmAbout.h"

#include "Form1.h"
#include "Version.h"

#include "FakePlatform.h"

#include <gtest/gtest.h>

using namespace tunedeck;

// The about box names the program with its version numbers in plain decimal, and has its fixed size
// and caption.
TEST(frmAbout, TitleAndFixedContent) {
    EXPECT_EQ(frmAbout::titleText("Tunedeck", 1, 45), "Tunedeck v1.45");
    EXPECT_EQ(frmAbout::titleText("Tunedeck", 2, 5), "Tunedeck v2.5");
    EXPECT_EQ(frmAbout::titleText("Tunedeck", 10, 0), "Tunedeck v10.0");

    frmAbout box;
    box.Form_Load();
    EXPECT_EQ(box.caption, "About Tunedeck");
    EXPECT_EQ(box.lblTitle, frmAbout::titleText("Tunedeck", kVersionMajor, kVersionMinor));
    EXPECT_NE(box.lblDisclaimer.find("MIT License"), std::string::npos);
    EXPECT_FALSE(box.contactLines.empty());
    EXPECT_EQ(frmAbout::kWidth, 5316);
    EXPECT_EQ(frmAbout::kHeight, 4452);
}

// Help > About shows the filled box modally.
TEST(frmAbout, ShownModallyFromHelpMenu) {
    tunedeck::test::FakePlatform platform;
    Form1 form(platform);
    form.itemabout_Click();
    EXPECT_EQ(platform.aboutShown, 1);
}
