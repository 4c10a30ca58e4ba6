/*
 * Checks how settings text is parsed and rewritten, and how a file on disk is replaced as a whole.
 * Three table-driven suites work on strings alone: each row is parsed, queried or changed through
 * setValue, and the result of value or text is compared with the row, so a failure names the row.
 * The plain tests after them chain rewrites of one text or use a temporary folder, where load,
 * save and writeFileAtomically meet real files. The AtomicFile tests also list the folder
 * afterwards, because a leftover temporary file would not show in the target's content.
 */
#include "shell/IniFile.h"
#include "ChildProcess.h"
#include "platform/AtomicFile.h"

#include "platform/AppError.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tunedeck;
using tunedeck::test::readFile;
using tunedeck::test::TempDir;
using tunedeck::test::writeFile;

namespace {

// One lookup. An expected std::nullopt means that the key is not found, while "" means that it is
// present with nothing after the '='; the EmptyValue row depends on that difference. The name
// becomes part of the test's name, so it must be unique in its table and hold only letters, digits
// and underscores.
struct ReadCase {
    const char* name;
    const char* text;
    const char* section;
    const char* key;
    std::optional<std::string> expected;
};

// Ties the row type to the suite. TestWithParam fixes one parameter type, so each table has a
// fixture of its own.
class IniRead : public testing::TestWithParam<ReadCase> {};

// Gives the bare names of everything directly inside a folder, hidden files included, so a
// temporary file is caught whatever it is called. Subfolders are listed but not entered.
std::vector<std::string> folderEntries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // The directory iterator promises no order, so the names are sorted to make a comparison with
    // a fixed list repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

// A key is found by section and name whatever their letter case, and its value comes back trimmed.
TEST_P(IniRead, FindsKeys) {
    const ReadCase& c = GetParam();
    EXPECT_EQ(IniFile::parse(c.text).value(c.section, c.key), c.expected);
}

// The rows where a search could go too far matter most. FirstSectionWins expects nothing for
// Caption: the first [Options] lacks it, and the second one, which has it, must not be searched.
// EqualsInValue splits at the first '=' only, so "Caption=a=b" gives "a=b". CrOnlyLines holds no
// LF at all, so there each CR has to end a line.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniRead,
    testing::Values(
        ReadCase{"Plain", "[Options]\nCaption=Music\n", "Options", "Caption", "Music"},
        ReadCase{"CaseOfNames", "[oPTIONS]\ncAPTION=Music\n", "Options", "Caption", "Music"},
        ReadCase{"Trimmed", "[Options]\n  Caption \t=  My Songs  \n", "Options", "Caption", "My Songs"},
        ReadCase{"CrLf", "[Options]\r\nCaption=Music\r\nSetup=Yes\r\n", "Options", "Caption", "Music"},
        ReadCase{"EmptyValue", "[Mpeg3]\nBitrate=\n", "Mpeg3", "Bitrate", ""},
        ReadCase{"EqualsInValue", "[Options]\nCaption=a=b\n", "Options", "Caption", "a=b"},
        ReadCase{"BlanksInHeader", "[ Options ]\nCaption=Music\n", "Options", "Caption", "Music"},
        ReadCase{"OtherSection", "[Window]\nCaption=Music\n[Options]\nSetup=Yes\n", "Options", "Caption",
                 std::nullopt},
        ReadCase{"BeforeAnySection", "Caption=Music\n[Options]\n", "Options", "Caption", std::nullopt},
        ReadCase{"CommentIsNoKey", "[Options]\n;Caption=Old\nCaption=New\n", "Options", "Caption", "New"},
        ReadCase{"FirstKeyWins", "[Options]\nCaption=One\nCaption=Two\n", "Options", "Caption", "One"},
        ReadCase{"FirstSectionWins", "[Options]\nSetup=Yes\n[Options]\nCaption=Late\n", "Options", "Caption",
                 std::nullopt},
        ReadCase{"NoFinalLineEnd", "[Options]\nCaption=Music", "Options", "Caption", "Music"},
        ReadCase{"EmptyFile", "", "Options", "Caption", std::nullopt},
        ReadCase{"ByteOrderMark", "\xEF\xBB\xBF[Options]\r\nCaption=Music\r\n", "Options", "Caption",
                 "Music"},
        ReadCase{"CrAtTheEnd", "[Options]\r\nSongs Directory=/srv/music\r", "Options", "Songs Directory",
                 "/srv/music"},
        ReadCase{"CrOnlyLines", "[Options]\rSetup=Yes\rCaption=Music\r", "Options", "Caption", "Music"}),
    [](const auto& p) { return std::string(p.param.name); });

namespace {

// One setValue call on a parsed text. The after text is the whole file, not just the changed line,
// so a moved comment or a lost blank line fails the row too.
struct WriteCase {
    const char* name;
    const char* before;
    const char* section;
    const char* key;
    const char* value;
    const char* after;
};

class IniWrite : public testing::TestWithParam<WriteCase> {};

} // namespace

// A write replaces a key in place, or adds it after the last key of its section, or adds the section at
// the end; every other line and the order of existing keys stay as they were.
TEST_P(IniWrite, PlacesKeys) {
    const WriteCase& c = GetParam();
    IniFile file = IniFile::parse(c.before);
    // The names are matched without regard to case, but the spelling in the file stays: setting
    // "options"/"Caption" over "CAPTION=Old" gives "CAPTION=New".
    file.setValue(c.section, c.key, c.value);
    EXPECT_EQ(file.text(), c.after);
}

// A new key goes straight below the last key of its section, ahead of blank lines and comments
// that lead up to the next header. With no key there it goes right below the header, which is why
// the new Caption stands above ";Caption=Old". In LineBreaksCannotAddLines the CR and the LF each
// become one blank, so "a\r\n[Options]" turns into "a  [Options]" with two blanks and the value
// cannot start a section.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniWrite,
    testing::Values(WriteCase{"EmptyFile", "", "Options", "Setup", "Yes", "[Options]\nSetup=Yes\n"},
                    WriteCase{"ReplaceKeepsOrderAndSpelling",
                              "[Options]\nSetup=no\nCAPTION=Old\nSongs Directory=/m\n", "options", "Caption",
                              "New", "[Options]\nSetup=no\nCAPTION=New\nSongs Directory=/m\n"},
                    WriteCase{"NewKeyAfterLastKeyOfSection",
                              "[Options]\nSetup=Yes\n\n; placement\n[Window]\nLeft=1\n", "Options", "Caption",
                              "Music",
                              "[Options]\nSetup=Yes\nCaption=Music\n\n; placement\n[Window]\nLeft=1\n"},
                    WriteCase{"NewKeyInSectionWithoutKeys", "[Mpeg3]\n[Window]\nLeft=1\n", "Mpeg3", "UseTag",
                              "True", "[Mpeg3]\nUseTag=True\n[Window]\nLeft=1\n"},
                    WriteCase{"NewSectionAtEnd", "; mine\n[Options]\nSetup=Yes\n", "Window", "Top", "5",
                              "; mine\n[Options]\nSetup=Yes\n[Window]\nTop=5\n"},
                    WriteCase{"CommentedKeyIsNotReplaced", "[Options]\n;Caption=Old\n", "Options", "Caption",
                              "New", "[Options]\nCaption=New\n;Caption=Old\n"},
                    WriteCase{"CrLfKept", "[Options]\r\nSetup=no\r\n", "Options", "Setup", "Yes",
                              "[Options]\r\nSetup=Yes\r\n"},
                    WriteCase{"FinalLineEndAdded", "[Options]\nSetup=no", "Options", "Caption", "Music",
                              "[Options]\nSetup=no\nCaption=Music\n"},
                    WriteCase{"LineBreaksCannotAddLines", "[Options]\n", "Options", "Caption",
                              "a\r\n[Options]\nSetup=x", "[Options]\nCaption=a  [Options] Setup=x\n"}),
    [](const auto& p) { return std::string(p.param.name); });

namespace {

struct LineEndCase {
    const char* name;
    std::string before;
    std::string after; // after three rewrites of Options/Setup
};

// GoogleTest finds this through the namespace of its argument. Without it a failing row would be
// printed as the raw bytes of the struct, which say nothing about the case.
void PrintTo(const LineEndCase& c, std::ostream* os) {
    *os << c.name;
}

class IniLineEnds : public testing::TestWithParam<LineEndCase> {};

} // namespace

// A rewrite gives back every line it does not change byte for byte, keeps a changed line's own end, and
// gives an added line the end of the file's first line; rewriting again changes nothing more.
TEST_P(IniLineEnds, RewritesKeepEveryLinesEnd) {
    const LineEndCase& c = GetParam();
    // Parsing and writing back with no change in between must already be lossless; otherwise the
    // loop below could not tell damage done by setValue from damage done by the parser.
    EXPECT_EQ(IniFile::parse(c.before).text(), c.before);
    std::string text = c.before;
    for (int i = 0; i < 3; ++i) {
        // Each round parses the output of the round before. The first one changes or adds the
        // line, and the other two set Yes over Yes, so an end that grew by one CR per save would
        // show up there.
        IniFile file = IniFile::parse(text);
        file.setValue("Options", "Setup", "Yes");
        text = file.text();
        EXPECT_EQ(text, c.after) << "rewrite " << i + 1;
    }
}

// A CR ends a line only where the text has no LF; otherwise it is content, as in "Caption=a\rb",
// or part of the line's end. An added line never copies a CR run: in CrRunsStay the first line
// ends in three CRs and an LF, yet the new one gets plain "\r\n". A last line without a full end
// is completed only when something follows it: in CrAtTheVeryEnd "Left=1\r" becomes "Left=1\r\n"
// although the new lines end in "\n", while a changed last line keeps its lone CR or its missing
// end.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniLineEnds,
    testing::Values(
        LineEndCase{"Lf", "[Options]\nSetup=no\n", "[Options]\nSetup=Yes\n"},
        LineEndCase{"CrLf", "[Options]\r\nSetup=no\r\nCaption=x\r\n",
                    "[Options]\r\nSetup=Yes\r\nCaption=x\r\n"},
        LineEndCase{"MixedEndsStayPerLine", "[Options]\r\nCaption=x\nSetup=no\n; end\r\n",
                    "[Options]\r\nCaption=x\nSetup=Yes\n; end\r\n"},
        LineEndCase{"CrRunsStay", "[Options]\r\r\r\nCaption=a\r\r\n\r\r\n",
                    "[Options]\r\r\r\nCaption=a\r\r\nSetup=Yes\r\n\r\r\n"},
        LineEndCase{"CrRunsInAnLfFile", "[Options]\nCaption=a\r\r\n[Window]\r\r\n",
                    "[Options]\nCaption=a\r\r\nSetup=Yes\n[Window]\r\r\n"},
        LineEndCase{"StrayCrInsideALine", "[Options]\nCaption=a\rb\nSetup=no\n",
                    "[Options]\nCaption=a\rb\nSetup=Yes\n"},
        LineEndCase{"NoFinalEndOnAChangedLine", "[Options]\r\nSetup=no", "[Options]\r\nSetup=Yes"},
        LineEndCase{"NoFinalEndBeforeAnAddedLine", "[Options]\r\nCaption=x",
                    "[Options]\r\nCaption=x\r\nSetup=Yes\r\n"},
        LineEndCase{"CrAtTheVeryEnd", "[Window]\nLeft=1\r", "[Window]\nLeft=1\r\n[Options]\nSetup=Yes\n"},
        LineEndCase{"CrEndsAChangedLastLine", "[Window]\r\nLeft=1\r\n[Options]\r\nSetup=no\r",
                    "[Window]\r\nLeft=1\r\n[Options]\r\nSetup=Yes\r"},
        LineEndCase{"CrEndsTheLineBeforeAnAddedOne", "[Options]\r\nCaption=x\r",
                    "[Options]\r\nCaption=x\r\nSetup=Yes\r\n"},
        LineEndCase{"CrOnly", "[Options]\rCaption=x\rSetup=no\r[Window]\rLeft=1\r",
                    "[Options]\rCaption=x\rSetup=Yes\r[Window]\rLeft=1\r"},
        LineEndCase{"CrOnlyKeyAdded", "[Options]\rCaption=x\r[Window]\rLeft=1\r",
                    "[Options]\rCaption=x\rSetup=Yes\r[Window]\rLeft=1\r"},
        LineEndCase{"ByteOrderMark", "\xEF\xBB\xBF[Options]\r\nSetup=no\r\nCaption=x\r\n",
                    "\xEF\xBB\xBF[Options]\r\nSetup=Yes\r\nCaption=x\r\n"},
        LineEndCase{"ByteOrderMarkKeyAdded", "\xEF\xBB\xBF[Options]\nCaption=x\n",
                    "\xEF\xBB\xBF[Options]\nCaption=x\nSetup=Yes\n"},
        LineEndCase{"ByteOrderMarkAlone", "\xEF\xBB\xBF", "\xEF\xBB\xBF[Options]\nSetup=Yes\n"}),
    [](const auto& p) { return std::string(p.param.name); });

// A header cut short and followed by a CR run is no header of that section, before or after rewrites: its
// keys stay unread and the section is added anew below.
TEST(IniFile, CrRunAfterACutHeaderNeverMakesItAHeader) {
    std::string text = "[Options]\nSetup=Yes\n[Mpeg3\r\r\nBitrate=64\n";
    for (int i = 0; i < 3; ++i) {
        IniFile file = IniFile::parse(text);
        // Asked before the write in each round. From the second round on a real [Mpeg3] exists,
        // but Bitrate stands above it and so still belongs to no section of that name.
        EXPECT_EQ(file.value("Mpeg3", "Bitrate"), std::nullopt) << "rewrite " << i;
        file.setValue("Mpeg3", "UseTag", "True");
        text = file.text();
        EXPECT_EQ(text, "[Options]\nSetup=Yes\n[Mpeg3\r\r\nBitrate=64\n[Mpeg3]\nUseTag=True\n");
    }
}

// A missing file reads as empty, and saving creates it.
TEST(IniFile, MissingFileReadsEmptyAndSaveCreatesIt) {
    TempDir dir;
    const std::string path = dir.file("tunedeck.ini");
    IniFile file = IniFile::load(path);
    EXPECT_EQ(file.value("Options", "Setup"), std::nullopt);
    file.setValue("Options", "Setup", "Yes");
    file.save(path);
    EXPECT_EQ(readFile(path), "[Options]\nSetup=Yes\n");
    // Reads the saved file back with both names in another letter case, so the lookup rule is
    // checked on a file from disk as well.
    EXPECT_EQ(IniFile::load(path).value("OPTIONS", "setup"), "Yes");
}

// Writing through a symbolic link replaces its target, keeps the link and the target's permissions.
TEST(AtomicFile, FollowsLinksAndKeepsPermissions) {
    TempDir dir;
    writeFile(dir.file("real/tunedeck.ini"), "old");
    ::chmod(dir.file("real/tunedeck.ini").c_str(), 0640);
    // The link's target is relative and counts from the folder of the link, not from the working
    // directory, so the writer has to resolve it that way to reach the real file.
    std::filesystem::create_symlink("real/tunedeck.ini", dir.file("link.ini"));

    writeFileAtomically(dir.file("link.ini"), "new");

    // Renaming a new file straight onto link.ini would put a regular file in place of the link and
    // leave the target with "old".
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link.ini")));
    EXPECT_EQ(readFile(dir.file("real/tunedeck.ini")), "new");
    struct stat st {};
    ASSERT_EQ(::stat(dir.file("real/tunedeck.ini").c_str(), &st), 0);
    // The mask drops the file type bits from st_mode. 0640 is neither the 0644 that new files
    // usually get nor the 0600 of mkstemp, so a mode that was not carried over is noticed.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(folderEntries(dir.file("real")), std::vector<std::string>{"tunedeck.ini"});
}

// A rename that cannot happen (a folder stands where the file should be) is reported and leaves no
// temporary file behind.
TEST(AtomicFile, FailedRenameLeavesNoTemporaryFile) {
    TempDir dir;
    std::filesystem::create_directory(dir.file("tunedeck.ini"));
    // A regular file cannot be renamed over a directory, so the failure comes at the last step,
    // when the new content may already stand in a temporary file that has to be removed.
    EXPECT_THROW(writeFileAtomically(dir.file("tunedeck.ini"), "[Options]\nSetup=Yes\n"), AppError);
    EXPECT_EQ(folderEntries(dir.str()), std::vector<std::string>{"tunedeck.ini"});
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("tunedeck.ini")));
}

// A write cut short (a file-size limit, which holds for root too) leaves the old file byte-identical and
// no temporary file; the failure is reported with its number.
TEST(AtomicFile, ShortWriteLeavesOldFileIntact) {
    TempDir dir;
    const std::string path = dir.file("tunedeck.ini");
    const std::string old = "[Options]\r\nCaption=Old\r\n";
    writeFile(path, old);

    // The 4096 bytes go far past the limit of 8. A write that crosses such a limit may store what
    // fits and return a short count, and only the next one fails with EFBIG, so the writer must
    // treat a short count as unfinished.
    const int status = test::underFileSizeLimit(8, [&] {
        try {
            writeFileAtomically(path, std::string(4096, 'x'));
        } catch (const AppError& e) {
            return e.number() == EFBIG;
        }
        // Reached when no exception came, that is, when the cut write was taken for a success;
        // like a wrong number, this makes the status differ from 0.
        return false;
    });
    EXPECT_EQ(status, 0) << "1: no failure reported or a wrong failure number";
    // The old text is 24 bytes with CR LF ends, so a truncated or partly overwritten file cannot
    // compare equal.
    EXPECT_EQ(readFile(path), old);
    EXPECT_EQ(folderEntries(dir.str()), std::vector<std::string>{"tunedeck.ini"});
}
