#include "CommandFixture.h"

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace tunedeck;
using namespace tunedeck::test;

namespace {

// A kernel attribute file says 4096 bytes but holds a few: the read of its last bytes finds nothing, as a
// song on a failing disk does once it is open.
constexpr const char* kShortFile = "/sys/devices/system/cpu/online";

// How a walk is started: at start-up, by Refresh, or by a click on a folder node.
enum class Start { Startup, Refresh, FolderClick };

struct Case {
    Start start;
    int unread;       // songs under Bad/ whose last bytes cannot be read
    const char* text; // "<music>" stands for the songs folder
};

class UnreadSongs : public CommandFixture, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override {
        struct stat st {};
        if (::stat(kShortFile, &st) != 0 || st.st_size != 4096)
            GTEST_SKIP() << kShortFile << " is not a short kernel file here";
        song("Bad/Good.mp3");
        song("Fine.mp3");
        for (int i = 1; i <= GetParam().unread; ++i) {
            const std::string link = music + "/Bad/Song " + std::to_string(i) + ".mp3";
            ASSERT_EQ(::symlink(kShortFile, link.c_str()), 0);
        }
        form.settings.useTag = true;
    }

    std::string expected() const {
        std::string text = GetParam().text;
        for (std::size_t at; (at = text.find("<music>")) != std::string::npos;)
            text.replace(at, 7, music);
        return text;
    }
};

} // namespace

// Songs that open but cannot be read are named in one box after the walk (the first five by path in walk
// order, then a count), whichever walk meets them; their rows stay, without details.
TEST_P(UnreadSongs, AreSummedUpInOneBoxAfterTheWalk) {
    build();
    if (GetParam().start != Start::Startup) {
        platform.boxes.clear();
        if (GetParam().start == Start::Refresh)
            form.itemrefresh_Click();
        else
            click(folderNode("/Bad"));
    }
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text, expected());
    EXPECT_EQ(platform.boxes[0].icon, MsgIcon::Exclamation);
    EXPECT_EQ(platform.boxes[0].title, "Tunedeck");
    const SongRow* row = form.songview.find(music + "/Bad/Song 1.mp3");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->subItem(1), "");
    ASSERT_NE(form.songview.find(music + "/Bad/Good.mp3"), nullptr);
    EXPECT_NE(form.songview.find(music + "/Bad/Good.mp3")->subItem(1), "");
}

INSTANTIATE_TEST_SUITE_P(
    Walks, UnreadSongs,
    ::testing::Values(
        Case{
            Start::Startup, 12,
            "The following error occured '5' (Input/output error) while reading 12 songs:\r\r"
            "<music>/Bad/Song 1.mp3\r<music>/Bad/Song 2.mp3\r<music>/Bad/Song 3.mp3\r<music>/Bad/Song 4.mp3\r"
            "<music>/Bad/Song 5.mp3\rand 7 more\r\rTheir rows show no details. Refresh reads them again."},
        Case{
            Start::Refresh, 6,
            "The following error occured '5' (Input/output error) while reading 6 songs:\r\r"
            "<music>/Bad/Song 1.mp3\r<music>/Bad/Song 2.mp3\r<music>/Bad/Song 3.mp3\r<music>/Bad/Song 4.mp3\r"
            "<music>/Bad/Song 5.mp3\rand 1 more\r\rTheir rows show no details. Refresh reads them again."},
        Case{
            Start::FolderClick, 5,
            "The following error occured '5' (Input/output error) while reading 5 songs:\r\r"
            "<music>/Bad/Song 1.mp3\r<music>/Bad/Song 2.mp3\r<music>/Bad/Song 3.mp3\r<music>/Bad/Song 4.mp3\r"
            "<music>/Bad/Song 5.mp3\r\rTheir rows show no details. Refresh reads them again."},
        Case{Start::FolderClick, 1,
             "The following error occured '5' (Input/output error) while reading 1 song:\r\r"
             "<music>/Bad/Song 1.mp3\r\rTheir rows show no details. Refresh reads them again."}));

// Failures of different kinds are each named once, in the order first met.
TEST(SongsNotRead, NamesEachKindOfFailureOnce) {
    const ErrorMessage message = errors::songsNotRead(
        {{"/m/a.mp3", 5, "Input/output error"}, {"/m/b.mp3", 11, ""}, {"/m/c.mp3", 5, "Input/output error"}});
    EXPECT_EQ(message.text,
              "The following errors occured '5' (Input/output error), '11' while reading 3 songs:"
              "\r\r/m/a.mp3\r/m/b.mp3\r/m/c.mp3\r\rTheir rows show no details. Refresh reads them "
              "again.");
    EXPECT_EQ(message.kind, ErrorMessage::Kind::Warning);
}
