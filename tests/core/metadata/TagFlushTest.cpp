// A tag write whose flush the disk refuses: the change that reached the file is reported as written but
// not confirmed, never as a failure that left the file alone; an appended tag is taken back and reported
// as failed, with the file as it was.

#include "CaseName.h"
#include "Id3v2Files.h"
#include "metadata/Id3Tag.h"
#include "metadata/Id3v2.h"
#include "metadata/Id3v2Writer.h"
#include "platform/AppError.h"
#include "platform/FileOps.h"

#include <cerrno>
#include <functional>
#include <gtest/gtest.h>

using namespace tunedeck;
using namespace tunedeck::test::id3v2files;
namespace test = tunedeck::test;

namespace {

int refuseFlush(int) {
    errno = EIO;
    return -1;
}

// The disk refuses every flush while this stands.
struct RefusedFlush {
    RefusedFlush() { setFlushCall(refuseFlush); }
    ~RefusedFlush() { setFlushCall(nullptr); }
    RefusedFlush(const RefusedFlush&) = delete;
    RefusedFlush& operator=(const RefusedFlush&) = delete;
};

const TagInfo kOld{"Old", "Artist", "Album", "1999", "note", 17, 0};

enum class Outcome { NotConfirmed, FailedAndTakenBack };

struct FlushCase {
    const char* name;
    bool withV1; // the file has an ID3v1 tag to write over
    bool withV2; // and an ID3v2 tag at its start
    std::function<void(const std::string&)> write;
    Outcome outcome;
    const char* message; // the text's start, the file's name following it; empty: the writer's errno text
    // What a reader finds afterwards.
    std::function<void(const std::string&, const std::string& before)> check;
};

std::vector<FlushCase> cases() {
    TagInfo changed = kOld;
    changed.title = "New";
    return {
        {"Id3v1Overwritten", true, false, [=](const std::string& p) { writeTag(p, changed); },
         Outcome::NotConfirmed, "An error occured saving the ID3 Tag of '",
         [](const std::string& p, const std::string&) {
             TagInfo back;
             ASSERT_TRUE(readTag(p, back));
             EXPECT_EQ(back.title, "New");
         }},
        {"Id3v1FieldsOverwritten", true, false,
         [=](const std::string& p) { writeTagFields(p, changed, {Id3v1Field::Title}); },
         Outcome::NotConfirmed, "An error occured saving the ID3 Tag of '",
         [](const std::string& p, const std::string&) {
             TagInfo back;
             ASSERT_TRUE(readTag(p, back));
             EXPECT_EQ(back.title, "New");
         }},
        {"Id3v1Appended", false, false, [=](const std::string& p) { writeTag(p, changed); },
         Outcome::FailedAndTakenBack, "An error occured saving the ID3 Tag of '",
         [](const std::string& p, const std::string& before) { EXPECT_EQ(slurp(p), before); }},
        {"Id3v1Removed", true, false, [](const std::string& p) { removeTag(p); }, Outcome::NotConfirmed,
         "An error occured removing the ID3 Tag from '",
         [](const std::string& p, const std::string&) {
             TagInfo back;
             EXPECT_FALSE(readTag(p, back));
         }},
        {"Id3v2InPlace", false, true,
         [](const std::string& p) {
             Id3v2Edit edit;
             edit.title = "New";
             writeId3v2Fields(p, edit);
         },
         Outcome::NotConfirmed, "",
         [](const std::string& p, const std::string&) {
             Id3v2Tag v2;
             ASSERT_TRUE(readId3v2(p, v2));
             EXPECT_EQ(v2.title, "New");
         }},
    };
}

class FlushRefused : public testing::TestWithParam<FlushCase> {};

TEST_P(FlushRefused, SaysWhatTheFileHolds) {
    const FlushCase& c = GetParam();
    test::TempDir dir;
    const std::string path = dir.file("song.mp3");
    spit(path, lameAudio());
    if (c.withV2)
        mutagenMake(path, 3, 0, 512, {"TIT2=Old"});
    if (c.withV1)
        writeTag(path, kOld);
    const std::string before = slurp(path);
    {
        RefusedFlush refused;
        try {
            c.write(path);
            ADD_FAILURE() << "the write reported success";
        } catch (const WriteNotConfirmed& e) {
            EXPECT_EQ(c.outcome, Outcome::NotConfirmed);
            EXPECT_EQ(e.number(), EIO);
            if (*c.message) {
                EXPECT_EQ(std::string(e.what()).rfind(c.message + path + "': ", 0), 0u) << e.what();
                EXPECT_NE(std::string(e.what()).find("the disk did not confirm it"), std::string::npos);
            }
        } catch (const AppError& e) {
            EXPECT_EQ(c.outcome, Outcome::FailedAndTakenBack) << e.what();
            EXPECT_EQ(std::string(e.what()), c.message + path +
                                                 "'.  Please make sure this file exists and is not open (ie "
                                                 "not playing).");
        }
    }
    c.check(path, before);
}

INSTANTIATE_TEST_SUITE_P(Table, FlushRefused, testing::ValuesIn(cases()), test::CaseName());

} // namespace
