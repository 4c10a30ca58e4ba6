#include "editing/RenameJournal.h"

#include "CommandFixture.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace tunedeck;
using namespace tunedeck::test;

namespace {

namespace fs = std::filesystem;

const std::string kOldName = "Caf\xC3\xA9 (Live)";
const std::string kNewName = "Stra\xC3\x9F"
                             "e & Co; Live";
// The new name as a file manager writes it in a URL.
const std::string kNewEncoded = "Stra%C3%9Fe%20&%20Co%3B%20Live.mp3";
const std::string kOldEncoded = "Caf%C3%A9%20(Live).mp3";

// One entry line naming "Jazz/Café (Live).mp3" as a player wrote it, and the line after the song is
// renamed ("" when it names no file of this machine and stays as it is). "$M" is the songs folder.
struct UrlLine {
    const char* label;
    std::string before;
    std::string after;
    const char* end;
};

const std::vector<UrlLine> kLines = {
    // Everything but letters, digits and "-._~/" escaped.
    {"all_escaped", "file://$M/Jazz/Caf%C3%A9%20%28Live%29.mp3", "file://$M/Jazz/" + kNewEncoded, "\n"},
    {"file_manager", "file://$M/Jazz/" + kOldEncoded, "file://$M/Jazz/" + kNewEncoded, "\n"},
    {"lower_case_escapes", "file://$M/Jazz/Caf%c3%a9%20%28Live%29.mp3", "file://$M/Jazz/" + kNewEncoded,
     "\n"},
    {"localhost", "file://localhost$M/Jazz/" + kOldEncoded, "file://localhost$M/Jazz/" + kNewEncoded, "\r\n"},
    {"upper_case_scheme", "FILE://$M/Jazz/" + kOldEncoded, "FILE://$M/Jazz/" + kNewEncoded, "\r\n"},
    {"one_slash", "file:$M/Jazz/" + kOldEncoded, "file:$M/Jazz/" + kNewEncoded, "\n"},
    {"four_slashes", "file:///$M/Jazz/" + kOldEncoded, "file:///$M/Jazz/" + kNewEncoded, "\n"},
    {"raw_utf8", "file://$M/Jazz/Caf\xC3\xA9%20(Live).mp3", "file://$M/Jazz/" + kNewEncoded, "\n"},
    {"dot_segments_and_double_slashes", "file://$M//Jazz/./Blues/../" + kOldEncoded,
     "file://$M//Jazz/./Blues/../" + kNewEncoded, "\r\n"},
    {"escaped_dot_segments", "file://$M/Jazz/Blues/%2E%2E/" + kOldEncoded,
     "file://$M/Jazz/Blues/%2E%2E/" + kNewEncoded, "\n"},
    {"escaped_dot_segment_last", "file://$M/Jazz/" + kOldEncoded + "/Blues/%2e%2e",
     "file://$M/Jazz/" + kNewEncoded, "\n"},
    // A '/' cannot be part of a file's name: a URL that escapes one names no file.
    {"escaped_slash", "file://$M/Jazz%2F" + kOldEncoded, "", "\n"},
    {"escaped_slash_in_name", "file://$M/Jazz/Caf%C3%A9%2F..%2F" + kOldEncoded, "", "\n"},
    {"another_machine", "file://nas$M/Jazz/" + kOldEncoded, "", "\r\n"},
    {"windows_drive", "file:///C:/Music/Jazz/" + kOldEncoded, "", "\r\n"},
};

// How the rename reaches the playlists: an edit in either list, or the journal left by a stop right after
// the file was renamed, finished at the next start.
enum class Way { Songview, Songview2, JournalAtStart };

class UrlRename : public CommandFixture, public ::testing::WithParamInterface<Way> {
protected:
    std::string program = dir.file("program");
    std::string oldSong;
    std::string newSong;

    UrlRename() {
        form.settingsPath = program + "/tunedeck.ini";
        form.writeSetting("Options", "Songs Directory", music);
        form.writeSetting("Options", "Playlist Directory", lists);
        form.writeSetting("Options", "Setup", "Yes");
        song("a.mp3");
        oldSong = song("Jazz/" + kOldName + ".mp3");
        newSong = music + "/Jazz/" + kNewName + ".mp3";
        for (const UrlLine& c : kLines)
            writeFile(listPath(c), text(c, c.before));
    }

    std::string listPath(const UrlLine& c) const { return lists + "/" + c.label + ".m3u"; }

    // The playlist as the player wrote it, with a line a text editor appended without its line end.
    std::string text(const UrlLine& c, const std::string& line) const {
        std::string named = line;
        for (std::size_t at; (at = named.find("$M")) != std::string::npos;)
            named.replace(at, 2, music);
        return std::string("#EXTM3U") + c.end + "#EXTINF:215,Quartet - " + kOldName + c.end + named + c.end +
               music + "/a.mp3";
    }

    bool renameIn(ListView& list, bool fromSongview) {
        SongRow* r = row(list, kOldName);
        if (!r)
            return false;
        list.setCurrent(r);
        focus(fromSongview ? Pane::songview : Pane::songview2);
        bool cancel = false;
        std::string typed = kNewName;
        if (fromSongview)
            form.songview_AfterLabelEdit(cancel, typed);
        else
            form.songview2_AfterLabelEdit(cancel, typed);
        return !cancel;
    }
};

// A rename finds every file URL line that names the song, however the player escaped, spelt or folded it,
// and rewrites each as a URL in the form it was written with the new name escaped as a file manager
// escapes it; a URL that names no file here (an escaped '/', another machine) stays byte for byte, and
// every playlist lists the song, before and after, exactly where its lines name it.
TEST_P(UrlRename, FindsEveryFileUrlNamingTheSong) {
    build();
    // Before the rename each playlist lists the song exactly where its lines name it.
    for (const UrlLine& c : kLines) {
        click(node(listPath(c)));
        const std::vector<std::string> shown =
            c.after.empty() ? std::vector<std::string>{"a"} : std::vector<std::string>{kOldName, "a"};
        EXPECT_EQ(names(form.songview2), shown) << c.label;
    }
    switch (GetParam()) {
    case Way::Songview:
        ASSERT_TRUE(renameIn(form.songview, true));
        break;
    case Way::Songview2:
        click(node(listPath(kLines[0])));
        ASSERT_TRUE(renameIn(form.songview2, false));
        break;
    case Way::JournalAtStart: {
        const std::string journal = editing::renameJournalPath(form.settingsPath);
        form.planSongRename(oldSong, newSong);
        ASSERT_TRUE(exists(journal));
        fs::rename(oldSong, newSong);
        FakePlatform restarted;
        restarted.programDir = program;
        restarted.configDir = dir.file("config");
        Form1 next(restarted);
        ASSERT_TRUE(next.Form_Load());
        EXPECT_FALSE(exists(journal));
        EXPECT_TRUE(restarted.boxes.empty()) << restarted.boxes.front().text;
        break;
    }
    }
    ASSERT_TRUE(exists(newSong));
    ASSERT_FALSE(exists(oldSong));

    for (const UrlLine& c : kLines) {
        const bool named = !c.after.empty();
        EXPECT_EQ(readFile(listPath(c)), text(c, named ? c.after : c.before)) << c.label;
        click(node(listPath(c)));
        const std::vector<std::string> shown =
            named ? std::vector<std::string>{kNewName, "a"} : std::vector<std::string>{"a"};
        EXPECT_EQ(names(form.songview2), shown) << c.label;
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, UrlRename,
                         ::testing::Values(Way::Songview, Way::Songview2, Way::JournalAtStart),
                         [](const auto& p) {
                             switch (p.param) {
                             case Way::Songview:
                                 return std::string("songview");
                             case Way::Songview2:
                                 return std::string("songview2");
                             default:
                                 return std::string("journal_at_start");
                             }
                         });

} // namespace
