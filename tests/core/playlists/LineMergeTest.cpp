#include "playlists/LineMerge.h"
#include "playlists/PlaylistLines.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace tunedeck::playlists {
namespace {

bool describes(std::string_view text) {
    return isEntryInfo(text);
}

struct MergeCase {
    const char* name;
    std::string base;
    std::string ours;
    std::string theirs;
    std::optional<std::string> merged; // nullopt: refused
    std::string lineEnd = "\r\n";
};

void PrintTo(const MergeCase& c, std::ostream* out) {
    *out << c.name;
}

class LineMergeCases : public ::testing::TestWithParam<MergeCase> {};

// Our edits land in the other program's version where they touch lines it left alone; overlapping edits
// are refused; every line the other program wrote survives.
TEST_P(LineMergeCases, MergesOrRefuses) {
    const MergeCase& c = GetParam();
    MergeOptions options;
    options.lineEnd = c.lineEnd;
    options.describesNext = describes;
    EXPECT_EQ(mergeLines(c.base, c.ours, c.theirs, options), c.merged);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LineMergeCases,
    ::testing::Values(
        MergeCase{"RemoveWhileAnEditorAppended", "a\r\nb\r\nc\r\n", "a\r\nc\r\n", "a\r\nb\r\nc\r\nx\r\n",
                  "a\r\nc\r\nx\r\n"},
        MergeCase{"RemoveWhileAnAppendLacksItsEnd", "a\r\nb\r\nc\r\n", "a\r\nc\r\n", "a\r\nb\r\nc\r\nx",
                  "a\r\nc\r\nx"},
        MergeCase{"AppendAfterAnAppendWithoutEnd", "a\r\nb\r\n", "a\r\nb\r\np\r\n", "a\r\nb\r\nx",
                  "a\r\nb\r\nx\r\np\r\n"},
        MergeCase{"BothAppendTheirsFirst", "a\r\n", "a\r\np\r\n", "a\r\nx\r\n", "a\r\nx\r\np\r\n"},
        MergeCase{"InsertBeforeARowTheyKept", "a\r\nb\r\nc\r\n", "a\r\np\r\nb\r\nc\r\n", "a\r\nb\r\nc\r\nx\n",
                  "a\r\np\r\nb\r\nc\r\nx\n"},
        MergeCase{"InsertBeforeTheirDescription", "a\nb\n", "a\np\nb\n", "a\n#EXTINF:1,B\nb\n",
                  "a\np\n#EXTINF:1,B\nb\n", "\n"},
        MergeCase{"MoveWhileTheyChangedElsewhere", "a\r\nb\r\nc\r\nd\r\n", "b\r\na\r\nc\r\nd\r\n",
                  "a\r\nb\r\nc\r\nD\r\n", "b\r\na\r\nc\r\nD\r\n"},
        MergeCase{"RewrittenWithLfAndInfoLines", "/m/a.mp3\r\n/m/b.mp3\r\n/m/c.mp3\r\n",
                  "/m/a.mp3\r\n/m/c.mp3\r\n",
                  "#EXTM3U\n#EXTINF:1,A\n/m/a.mp3\n#EXTINF:2,B\n/m/b.mp3\n#EXTINF:3,C\n/m/c.mp3\n",
                  "#EXTM3U\n#EXTINF:1,A\n/m/a.mp3\n#EXTINF:3,C\n/m/c.mp3\n", "\n"},
        MergeCase{"RenameTakesTheirLineEnd", "/m/a.mp3\r\n/m/b.mp3\r\n", "/m/a.mp3\r\n/m/B2.mp3\r\n",
                  "#EXTINF:1,A\n/m/a.mp3\n#EXTINF:2,B\n/m/b.mp3\n",
                  "#EXTINF:1,A\n/m/a.mp3\n#EXTINF:2,B\n/m/B2.mp3\n", "\n"},
        MergeCase{"MoveAwayFromTheirDescriptionRefused", "a\r\nb\r\nc\r\nd\r\ne\r\n",
                  "a\r\nc\r\nd\r\ne\r\nb\r\n", "a\r\n#EXTINF:2,B\r\nb\r\nc\r\nd\r\ne\r\n", std::nullopt},
        MergeCase{"RemovedLineTheyChangedRefused", "a\r\nb\r\nc\r\n", "a\r\nc\r\n", "a\r\nB\r\nc\r\n",
                  std::nullopt},
        MergeCase{"InsertInsideTheirChangeRefused", "a\r\nb\r\nc\r\n", "a\r\nb\r\np\r\nc\r\n",
                  "a\r\nB\r\nC\r\n", std::nullopt},
        MergeCase{"WhollyOtherFileRefused", "a\r\nb\r\n", "a\r\n", "x\r\ny\r\nz\r\n", std::nullopt},
        MergeCase{"NothingOfOursKeepsTheirs", "a\r\n", "a\r\n", "a\r\nx", "a\r\nx"},
        MergeCase{"NothingOfTheirsGivesOurs", "a\r\nb\r\n", "b\r\n", "a\r\nb\r\n", "b\r\n"},
        MergeCase{"EmptiedByUsWhileTheyAppended", "a\r\nb\r\n", "", "a\r\nb\r\nx\r\n", "x\r\n"},
        MergeCase{"BlankLineOfOursKept", "a\r\n", "a\r\n\r\n", "a\r\nx\n", "a\r\nx\n\n", "\n"}),
    [](const ::testing::TestParamInfo<MergeCase>& param) { return std::string(param.param.name); });

// In a long file, changes far apart from both sides all land, and those that meet are refused.
TEST(LineMerge, LongFileChangedInPlaces) {
    auto lines = [](int from, int to, int skip = -1, int changed = -1) {
        std::string text;
        for (int i = from; i < to; ++i)
            if (i != skip)
                text += (i == changed ? "/m/changed" : "/m/" + std::to_string(i)) + ".mp3\r\n";
        return text;
    };
    const std::string base = lines(0, 5000);
    const std::string ours = lines(0, 5000, 1000);
    const std::string theirs = lines(0, 5000, -1, 4000) + "/m/new.mp3";
    EXPECT_EQ(mergeLines(base, ours, theirs), lines(0, 5000, 1000, 4000) + "/m/new.mp3");
    EXPECT_EQ(mergeLines(base, lines(0, 5000, 4000), theirs), std::nullopt);
}

// A line ends at CR LF, LF or a CR alone, in any mix, and the last one may have no end.
TEST(LineSplit, EndsAtEveryLineEnd) {
    EXPECT_EQ(splitLines("a\r\nb\rc\nd\r\ne"),
              (std::vector<std::string_view>{"a\r\n", "b\r", "c\n", "d\r\n", "e"}));
    EXPECT_EQ(splitLines("x\ry\r"), (std::vector<std::string_view>{"x\r", "y\r"}));
    EXPECT_EQ(splitLines("\n\r\n"), (std::vector<std::string_view>{"\n", "\r\n"}));
    EXPECT_TRUE(splitLines("").empty());
}

// The changes found are the fewest lines added and taken away, in order, past a long common start and end.
TEST(LineDiff, FindsTheFewestChanges) {
    const std::vector<std::string_view> base = splitLines("a\nb\nc\nd\ne\n");
    const std::vector<std::string_view> other = splitLines("a\r\nc\r\nX\r\nd\r\ne");
    const auto hunks = diffLines(base, other, 100);
    ASSERT_TRUE(hunks);
    EXPECT_EQ(*hunks, (std::vector<LineHunk>{{1, 2, 1, 1}, {3, 3, 2, 3}}));
}

// A change too large to look through within the limit is refused rather than searched at length, while a
// small change in a large file is found at once.
TEST(LineDiff, RefusesPastTheLimit) {
    std::string base;
    std::string reversed;
    for (int i = 0; i < 3000; ++i) {
        base += "/m/" + std::to_string(i) + ".mp3\n";
        reversed = "/m/" + std::to_string(i) + ".mp3\n" + reversed;
    }
    EXPECT_FALSE(diffLines(splitLines(base), splitLines(reversed), 2000));
    const std::string appended = base + "#EXTINF:1,X\n/m/x.mp3\n";
    const auto hunks = diffLines(splitLines(base), splitLines(appended), 2000);
    ASSERT_TRUE(hunks);
    EXPECT_EQ(*hunks, (std::vector<LineHunk>{{3000, 3000, 3000, 3002}}));
}

// Random edits of random files, the same every run: the changes found rebuild the other file from the base,
// and a merge that succeeds keeps every line the other side added and takes out none we did not.
TEST(LineMerge, RandomEditsHold) {
    std::mt19937 random(20270101);
    auto file = [&](int lines) {
        std::string text;
        for (int i = 0; i < lines; ++i)
            text += "/m/" + std::to_string(random() % 12) + ".mp3\r\n";
        return text;
    };
    // Takes away and puts in a few lines; the lines put in are marked with `mark`.
    auto edit = [&](const std::string& text, const std::string& mark) {
        std::vector<std::string_view> lines = splitLines(text);
        std::vector<std::string> out(lines.begin(), lines.end());
        const int changes = static_cast<int>(random() % 4);
        for (int c = 0; c < changes; ++c) {
            const std::size_t at = out.empty() ? 0 : random() % (out.size() + 1);
            if (random() % 2 == 0 && at < out.size())
                out.erase(out.begin() + static_cast<long>(at));
            else
                out.insert(out.begin() + static_cast<long>(at), "/" + mark + std::to_string(c) + ".mp3\r\n");
        }
        std::string joined;
        for (const std::string& line : out)
            joined += line;
        return joined;
    };
    int merges = 0;
    for (int round = 0; round < 500; ++round) {
        const std::string base = file(static_cast<int>(random() % 20));
        const std::string ours = edit(base, "ours");
        const std::string theirs = edit(base, "theirs");

        const std::vector<std::string_view> b = splitLines(base);
        const std::vector<std::string_view> t = splitLines(theirs);
        const auto hunks = diffLines(b, t, 100);
        ASSERT_TRUE(hunks);
        std::string rebuilt;
        int at = 0;
        for (const LineHunk& h : *hunks) {
            for (; at < h.baseBegin; ++at)
                rebuilt += b[static_cast<std::size_t>(at)];
            for (int i = h.otherBegin; i < h.otherEnd; ++i)
                rebuilt += t[static_cast<std::size_t>(i)];
            at = h.baseEnd;
        }
        for (; at < static_cast<int>(b.size()); ++at)
            rebuilt += b[static_cast<std::size_t>(at)];
        ASSERT_EQ(rebuilt, theirs) << base;

        const std::optional<std::string> merged = mergeLines(base, ours, theirs);
        if (ours == base || theirs == base) {
            ASSERT_EQ(merged, ours == base ? theirs : ours);
        }
        if (!merged)
            continue;
        ++merges;
        for (const std::string_view line : splitLines(*merged)) {
            const bool added = line.find("/theirs") != std::string_view::npos ||
                               line.find("/ours") != std::string_view::npos;
            ASSERT_TRUE(added || base.find(line) != std::string::npos) << "a line from nowhere: " << line;
        }
        for (const std::string_view line : t) {
            if (line.find("/theirs") != std::string_view::npos) {
                ASSERT_NE(merged->find(line), std::string::npos) << "their line lost: " << line;
            }
        }
        for (const std::string_view line : splitLines(ours)) {
            if (line.find("/ours") != std::string_view::npos) {
                ASSERT_NE(merged->find(line), std::string::npos) << "our line lost: " << line;
            }
        }
    }
    // Most random pairs of a few edits each touch different lines.
    EXPECT_GT(merges, 250);
}

} // namespace
} // namespace tunedeck::playlists
