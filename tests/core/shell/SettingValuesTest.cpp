#include "shell/SettingValues.h"

#include <gtest/gtest.h>

#include <climits>

using namespace tunedeck;

namespace {

struct NumberCase {
    const char* text;
    std::optional<double> expected;
};

class LeadingNumber : public testing::TestWithParam<NumberCase> {};

struct WholeCase {
    const char* text;
    std::optional<int> expected;
};

class WholeSetting : public testing::TestWithParam<WholeCase> {};

struct BoolCase {
    const char* text;
    bool expected;
};

class BooleanSetting : public testing::TestWithParam<BoolCase> {};

} // namespace

// The number at the start of a text is read up to the first character that cannot continue it.
TEST_P(LeadingNumber, ReadsTheNumberAtTheStart) {
    const NumberCase& c = GetParam();
    EXPECT_EQ(leadingNumber(c.text), c.expected) << '"' << c.text << '"';
}

INSTANTIATE_TEST_SUITE_P(Cases, LeadingNumber,
                         testing::Values(NumberCase{"128kbps", 128.0}, NumberCase{"", 0.0},
                                         NumberCase{"kbps", 0.0}, NumberCase{"  \t-12", -12.0},
                                         NumberCase{"+7", 7.0}, NumberCase{"1392.5", 1392.5},
                                         NumberCase{".5", 0.5}, NumberCase{"5.", 5.0}, NumberCase{"-.", 0.0},
                                         NumberCase{"1.5e3x", 1500.0}, NumberCase{"2E-1", 0.2},
                                         NumberCase{"3e", 3.0}, NumberCase{"3e+", 3.0},
                                         NumberCase{"1 2", 1.0}, NumberCase{"1,5", 1.0},
                                         NumberCase{"0x1A", 0.0}, NumberCase{"inf", 0.0},
                                         NumberCase{"1e-999", 0.0}, NumberCase{"1e999", std::nullopt}));

// Whole-number keys round halves to the even neighbour, and a value outside 16 bits counts as missing.
TEST_P(WholeSetting, RoundsHalfToEvenWithinRange) {
    const WholeCase& c = GetParam();
    EXPECT_EQ(wholeSetting(c.text, -32768, 32767), c.expected) << '"' << c.text << '"';
}

INSTANTIATE_TEST_SUITE_P(Cases, WholeSetting,
                         testing::Values(WholeCase{"2.5", 2}, WholeCase{"3.5", 4}, WholeCase{"-2.5", -2},
                                         WholeCase{"2.51", 3}, WholeCase{"128kbps", 128}, WholeCase{"", 0},
                                         WholeCase{"32767", 32767}, WholeCase{"32767.5", std::nullopt},
                                         WholeCase{"-32768.5", -32768}, WholeCase{"-32769", std::nullopt},
                                         WholeCase{"40000", std::nullopt}, WholeCase{"1e999", std::nullopt}));

// Booleans read True/False in any case or a number; anything else reads false.
TEST_P(BooleanSetting, ReadsWordsAndNumbers) {
    const BoolCase& c = GetParam();
    EXPECT_EQ(booleanSetting(c.text), c.expected) << '"' << c.text << '"';
}

INSTANTIATE_TEST_SUITE_P(Cases, BooleanSetting,
                         testing::Values(BoolCase{"True", true}, BoolCase{"tRUE", true},
                                         BoolCase{"False", false}, BoolCase{"FALSE", false},
                                         BoolCase{"1", true}, BoolCase{"0", false}, BoolCase{"-1", true},
                                         BoolCase{"0.0", false}, BoolCase{"2.5", true},
                                         BoolCase{"1e999", true}, BoolCase{"yes", false}, BoolCase{"", false},
                                         BoolCase{"1abc", false}, BoolCase{"Truely", false}));

// Numbers are written with a "." only where there is a fraction, whatever the locale.
TEST(SettingValues, WritesNumbersAndBooleans) {
    EXPECT_EQ(numberText(1392), "1392");
    EXPECT_EQ(numberText(1392.5), "1392.5");
    EXPECT_EQ(numberText(-15), "-15");
    EXPECT_EQ(booleanText(true), "True");
    EXPECT_EQ(booleanText(false), "False");
    EXPECT_EQ(leadingNumber(numberText(1234.0625)), 1234.0625);
}

// Values are cut to 254 characters, never inside a character, and trimmed after the cut.
TEST(SettingValues, CutsToCharactersThenTrims) {
    EXPECT_EQ(cutAndTrim("  Music \t", 254), "Music");
    EXPECT_EQ(cutAndTrim(std::string(300, 'a'), 254), std::string(254, 'a'));
    EXPECT_EQ(cutAndTrim(std::string(253, 'a') + "  b", 254), std::string(253, 'a'));
    std::string accents;
    for (int i = 0; i < 300; ++i)
        accents += "\xC3\xA9"; // é
    EXPECT_EQ(cutAndTrim(accents, 254), accents.substr(0, 508));
}

namespace {

struct FolderCase {
    const char* text;
    const char* expected;
};

class FolderSetting : public testing::TestWithParam<FolderCase> {};

} // namespace

// An empty folder value names no folder and gives the default; only "/" (however many) names the root,
// kept as ""; any other text stays as read.
TEST_P(FolderSetting, EmptyIsNotTheRoot) {
    const FolderCase& c = GetParam();
    EXPECT_EQ(folderSetting(c.text, "/home/u/Music"), c.expected) << '"' << c.text << '"';
}

INSTANTIATE_TEST_SUITE_P(Cases, FolderSetting,
                         testing::Values(FolderCase{"", "/home/u/Music"}, FolderCase{"/", ""},
                                         FolderCase{"//", ""}, FolderCase{"/srv/music", "/srv/music"},
                                         FolderCase{"/srv/music/", "/srv/music/"},
                                         FolderCase{"music", "music"}));
