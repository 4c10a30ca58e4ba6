#include "editing/RenameJournal.h"

#include "ChildProcess.h"
#include "CommandFixture.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

using namespace tunedeck;
using namespace tunedeck::test;
using editing::RenameJournal;
using editing::RenameStep;

namespace {

namespace fs = std::filesystem;

std::string allBytes() {
    std::string out = "/music/";
    for (int c = 1; c < 256; ++c)
        out += static_cast<char>(c);
    return out;
}

// The journal's lines hold every byte a path can, the line breaks and the escape character itself
// included, and give them back unchanged.
TEST(RenameJournalText, KeepsEveryByteOfItsPaths) {
    const std::vector<std::string> paths = {
        "/home/u/Music/Jazz/My Song.mp3",    "/m/back\\slash\\n, not a line break.mp3",
        "/m/line\nbreak\r\nand\rreturn.mp3", "/m/trailing\\",
        "/m/\xff\xfe not UTF-8 \xe9.mp3",    allBytes(),
    };
    for (const std::string& path : paths) {
        const RenameJournal journal{path, path + ".new", {path + ".m3u", "/p/plain.m3u", path}};
        const std::string text = editing::journalText(journal);
        EXPECT_EQ(text.find('\r'), std::string::npos);
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 6);
        const auto back = editing::parseJournal(text);
        ASSERT_TRUE(back.has_value()) << text;
        EXPECT_EQ(back->oldPath, journal.oldPath);
        EXPECT_EQ(back->newPath, journal.newPath);
        EXPECT_EQ(back->playlists, journal.playlists);
    }
}

// Text that is not a whole journal is not taken for one: cut short, another file's, an escape the journal
// never writes, or a song path missing or given twice.
TEST(RenameJournalText, RefusesWhatIsNotAWholeJournal) {
    const std::string head = "Tunedeck rename journal\n";
    const std::vector<std::string> broken = {
        "",
        "Tunedeck rename journal",
        head,
        head + "old /a.mp3\nnew /b.mp3\nplaylist /p.m3u",
        "[Options]\nold /a.mp3\nnew /b.mp3\n",
        head + "old /a\\t.mp3\nnew /b.mp3\n",
        head + "old /a.mp3\\\nnew /b.mp3\n",
        head + "old /a.mp3\n",
        head + "old /a.mp3\nold /c.mp3\nnew /b.mp3\n",
        head + "old /a.mp3\nnew /b.mp3\nsong /c.mp3\n",
        head + "old \nnew /b.mp3\n",
        head + "old /a.mp3\r\nnew /b.mp3\r\n",
    };
    for (const std::string& text : broken)
        EXPECT_FALSE(editing::parseJournal(text).has_value()) << text;
    EXPECT_TRUE(editing::parseJournal(head + "old /a.mp3\nnew /b.mp3\n").has_value());
}

// The journal lies beside the settings file.
TEST(RenameJournalText, LiesBesideTheSettings) {
    EXPECT_EQ(editing::renameJournalPath("/home/u/.config/tunedeck/tunedeck.ini"),
              "/home/u/.config/tunedeck/tunedeck-rename.journal");
    EXPECT_EQ(editing::renameJournalPath("tunedeck.ini"), "tunedeck-rename.journal");
}

// A library whose settings live in its own program folder, so that the rename journal can be written.
class Journaled : public CommandFixture {
protected:
    std::string program = dir.file("program");
    std::string journal = program + "/tunedeck-rename.journal";
    std::string oldSong;
    std::string newSong;

    Journaled() {
        form.settingsPath = program + "/tunedeck.ini";
        form.writeSetting("Options", "Songs Directory", music);
        form.writeSetting("Options", "Playlist Directory", lists);
        form.writeSetting("Options", "Setup", "Yes");
        song("a.mp3");
        song("Jazz/b.mp3");
        oldSong = song("Jazz/My Song.mp3");
        newSong = music + "/Jazz/Renamed.mp3";
    }

    // Ends an in-place edit of "My Song" in the pane with "Renamed"; true when the edit stands.
    bool rename(Pane pane) {
        ListView& list = pane == Pane::songview ? form.songview : form.songview2;
        SongRow* r = row(list, "My Song");
        if (!r)
            return false;
        list.setCurrent(r);
        focus(pane);
        bool cancel = false;
        std::string text = "Renamed";
        if (pane == Pane::songview)
            form.songview_AfterLabelEdit(cancel, text);
        else
            form.songview2_AfterLabelEdit(cancel, text);
        return !cancel;
    }

    // A new start of the program over the same folders: its desktop, and whether it came up.
    std::unique_ptr<FakePlatform> restarted = std::make_unique<FakePlatform>();
    std::unique_ptr<Form1> restart() {
        restarted->programDir = program;
        restarted->configDir = dir.file("config");
        auto next = std::make_unique<Form1>(*restarted);
        EXPECT_EQ(next->settingsPath, form.settingsPath);
        EXPECT_TRUE(next->Form_Load());
        return next;
    }
};

// A playlist as other players and editors write them, naming "Jazz/<name>.mp3" (the form rotates with
// `p`), or, for one in four, not naming the song at all.
std::string listText(int p, const std::string& music, const std::string& name) {
    const std::string file = "Jazz/" + name + ".mp3";
    std::string url = file;
    for (std::size_t at; (at = url.find(' ')) != std::string::npos;)
        url.replace(at, 1, "%20");
    switch (p % 4) {
    case 0:
        return "#EXTM3U\r\n#EXTINF:215,Quartet - My Song\r\n" + music + "/" + file + "\r\n" + music +
               "/a.mp3\r\n";
    case 1:
        // An editor appended the last line without a line end.
        return "../music/a.mp3\n../music/" + file;
    case 2:
        return "file://" + music + "/" + url + "\r\n# a note\r\n" + music + "/Jazz/b.mp3\r\n" + music +
               "/Jazz/../Jazz/" + name + ".mp3\r\n";
    default:
        return music + "/a.mp3\r\n" + music + "/Jazz/b.mp3\r\n";
    }
}

constexpr int kPlaylists = 200;
constexpr int kNaming = 150; // the playlists of the 200 that name the song

struct KillCase {
    const char* label;
    Pane pane;
    RenameStep step;
    int playlistsDone; // for PlaylistWritten
    bool renamed;      // the name the song file has once the program is killed
};

void PrintTo(const KillCase& c, std::ostream* out) {
    *out << c.label;
}

class KilledRename : public Journaled, public ::testing::WithParamInterface<KillCase> {
protected:
    static std::string listPath(const std::string& lists, int p) {
        char name[32];
        std::snprintf(name, sizeof name, "/List %03d.m3u", p);
        return lists + name;
    }
};

// A rename across 200 playlists killed after any of its steps is finished or dropped at the next start:
// every playlist then names the song by the one name its file has, byte for byte as a whole rename would
// leave it, nothing is said, and the journal is gone.
TEST_P(KilledRename, IsFinishedAtTheNextStart) {
    const KillCase& c = GetParam();
    for (int p = 0; p < kPlaylists; ++p)
        writeFile(listPath(lists, p), listText(p, music, "My Song"));
    build();
    if (c.pane == Pane::songview2)
        click(node(listPath(lists, 0)));
    platform.boxes.clear();

    const int status = inChild([&] {
        form.renameSteps = [&](RenameStep step, int done) {
            if (step == c.step && (step != RenameStep::PlaylistWritten || done == c.playlistsDone))
                std::raise(SIGKILL);
        };
        rename(c.pane);
        return true;
    });
    ASSERT_EQ(status, 100 + SIGKILL) << "the rename never reached the step";
    EXPECT_NE(exists(oldSong), exists(newSong));
    EXPECT_EQ(exists(newSong), c.renamed);
    EXPECT_EQ(exists(journal), c.step != RenameStep::JournalRemoved);

    const auto next = restart();

    EXPECT_TRUE(restarted->boxes.empty()) << restarted->boxes.front().text;
    EXPECT_FALSE(exists(journal));
    EXPECT_NE(exists(oldSong), exists(newSong));
    const std::string name = exists(newSong) ? "Renamed" : "My Song";
    EXPECT_EQ(name, c.renamed ? "Renamed" : "My Song");
    int wrong = 0;
    for (int p = 0; p < kPlaylists; ++p)
        if (readFile(listPath(lists, p)) != listText(p, music, name))
            ++wrong;
    EXPECT_EQ(wrong, 0) << "playlists not naming the song as '" << name << "'";
    EXPECT_NE(next->songview.find(music + "/Jazz/" + name + ".mp3"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, KilledRename,
    ::testing::Values(
        KillCase{"journal_written", Pane::songview2, RenameStep::JournalWritten, 0, false},
        KillCase{"file_renamed", Pane::songview2, RenameStep::FileRenamed, 0, true},
        KillCase{"shown_playlist_written", Pane::songview2, RenameStep::PlaylistWritten, 1, true},
        KillCase{"second_playlist_written", Pane::songview2, RenameStep::PlaylistWritten, 2, true},
        KillCase{"half_the_playlists", Pane::songview2, RenameStep::PlaylistWritten, kNaming / 2, true},
        KillCase{"all_but_one", Pane::songview2, RenameStep::PlaylistWritten, kNaming - 1, true},
        KillCase{"last_playlist_written", Pane::songview2, RenameStep::PlaylistWritten, kNaming, true},
        KillCase{"journal_removed", Pane::songview2, RenameStep::JournalRemoved, 0, true},
        KillCase{"from_songview_file_renamed", Pane::songview, RenameStep::FileRenamed, 0, true},
        KillCase{"from_songview_some_playlists", Pane::songview, RenameStep::PlaylistWritten, 37, true}),
    [](const auto& p) { return std::string(p.param.label); });

// A rename that nothing stops leaves no journal, and one whose file rename fails (a file made under the new
// name by another program) takes its journal away again and changes no playlist.
TEST_F(Journaled, NoJournalOutlivesARename) {
    const std::string mix = playlist("Mix", {"Jazz/My Song.mp3"});
    build();
    std::vector<RenameStep> steps;
    form.renameSteps = [&](RenameStep step, int) {
        steps.push_back(step);
        if (step == RenameStep::JournalWritten) {
            EXPECT_TRUE(exists(journal));
        }
    };
    writeFile(newSong, "made outside");
    platform.boxes.clear();
    EXPECT_FALSE(rename(Pane::songview));
    EXPECT_EQ(steps, std::vector<RenameStep>{RenameStep::JournalWritten});
    EXPECT_FALSE(exists(journal));
    EXPECT_EQ(readFile(mix), music + "/Jazz/My Song.mp3\r\n");
    EXPECT_EQ(readFile(newSong), "made outside");
    ASSERT_EQ(platform.boxes.size(), 2u);
    EXPECT_EQ(platform.boxes[1].text,
              "An error occured renaming the song 'My Song.mp3'.\r\rPlease verify that "
              "the file exists, and that it is not being played.");

    fs::remove(newSong);
    steps.clear();
    EXPECT_TRUE(rename(Pane::songview));
    EXPECT_EQ(steps, (std::vector<RenameStep>{RenameStep::JournalWritten, RenameStep::FileRenamed,
                                              RenameStep::PlaylistWritten, RenameStep::JournalRemoved}));
    EXPECT_FALSE(exists(journal));
    EXPECT_EQ(readFile(mix), newSong + "\r\n");
}

// A rename no playlist names the song in writes no journal at all.
TEST_F(Journaled, NoPlaylistNoJournal) {
    playlist("Other", {"a.mp3"});
    build();
    std::vector<RenameStep> steps;
    form.renameSteps = [&](RenameStep step, int) { steps.push_back(step); };
    EXPECT_TRUE(rename(Pane::songview));
    EXPECT_EQ(steps, std::vector<RenameStep>{RenameStep::FileRenamed});
    EXPECT_FALSE(exists(journal));
}

enum class Left { OldName, NewName, Both, Neither };

struct StartCase {
    const char* label;
    Left song;
    bool damaged;    // the journal is not one
    bool folder;     // a folder stands where one of its playlists was
    bool rewritten;  // the playlists end up naming the new file
    const char* box; // "" for none; $O, $N: old and new song; $L: the playlists folder; $J: the journal
};

void PrintTo(const StartCase& c, std::ostream* out) {
    *out << c.label;
}

class StartAfterStop : public Journaled, public ::testing::WithParamInterface<StartCase> {
protected:
    std::string expand(std::string text) const {
        for (const auto& [mark, value] : {std::pair<std::string, std::string>{"$O", oldSong},
                                          {"$N", newSong},
                                          {"$L", lists},
                                          {"$J", journal}})
            for (std::size_t at; (at = text.find(mark)) != std::string::npos;)
                text.replace(at, mark.size(), value);
        return text;
    }
};

// At start an unfinished journal is finished when the song has its new name (playlists written before the
// stop and ones deleted since are left alone), dropped when it never was renamed, and left with a message
// when both names or neither stand or the journal is not one; what could not be repaired is told once.
TEST_P(StartAfterStop, FinishesOrDropsTheJournal) {
    const StartCase& c = GetParam();
    const std::string before = "#EXTINF:215,x\r\n" + oldSong + "\r\n";
    const std::string after = "#EXTINF:215,x\r\n" + newSong + "\r\n";
    writeFile(lists + "/A.m3u", before);
    writeFile(lists + "/Done.m3u", "../music/Jazz/Renamed.mp3\n");
    writeFile(lists + "/Other.m3u", "../music/a.mp3\n");
    if (c.folder)
        fs::create_directories(lists + "/Folder.m3u");
    const std::vector<std::string> listed = {lists + "/A.m3u", lists + "/Done.m3u", lists + "/Deleted.m3u",
                                             lists + "/Folder.m3u"};
    if (c.damaged)
        writeFile(journal, "Tunedeck rename journal\nold " + oldSong + "\n");
    else
        editing::writeJournal(journal, RenameJournal{oldSong, newSong, listed});
    switch (c.song) {
    case Left::OldName:
        break;
    case Left::NewName:
        fs::rename(oldSong, newSong);
        break;
    case Left::Both:
        writeFile(newSong, "another song");
        break;
    case Left::Neither:
        fs::remove(oldSong);
        break;
    }

    restart();

    EXPECT_FALSE(exists(journal));
    EXPECT_EQ(readFile(lists + "/A.m3u"), c.rewritten ? after : before);
    EXPECT_EQ(readFile(lists + "/Done.m3u"), "../music/Jazz/Renamed.mp3\n");
    EXPECT_EQ(readFile(lists + "/Other.m3u"), "../music/a.mp3\n");
    EXPECT_FALSE(exists(lists + "/Deleted.m3u"));
    if (c.box[0] == '\0') {
        EXPECT_TRUE(restarted->boxes.empty()) << restarted->boxes.front().text;
        return;
    }
    ASSERT_EQ(restarted->boxes.size(), 1u);
    EXPECT_EQ(restarted->boxes[0].text, expand(c.box));
    EXPECT_EQ(restarted->boxes[0].icon, MsgIcon::Exclamation);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartAfterStop,
    ::testing::Values(
        StartCase{"finished", Left::NewName, false, false, true, ""},
        StartCase{"finished_but_a_folder_stands_in_a_playlists_place", Left::NewName, false, true, true,
                  "Tunedeck was stopped while renaming the song '$O' to '$N'. The rename is now finished: 1 "
                  "playlist(s) were updated, but these playlists could not be changed and still name the old "
                  "file:\r\r$L/Folder.m3u: Is a directory"},
        StartCase{"never_renamed", Left::OldName, false, true, false, ""},
        StartCase{"both_names_stand", Left::Both, false, false, false,
                  "Tunedeck was stopped while renaming the song '$O' to '$N', and now both files exist. No "
                  "playlist was changed; these may still name the old file:\r\r$L/A.m3u\r$L/Done.m3u\r"
                  "$L/Deleted.m3u\r$L/Folder.m3u"},
        StartCase{
            "neither_name_stands", Left::Neither, false, false, false,
            "Tunedeck was stopped while renaming the song '$O' to '$N', and now neither file exists. No "
            "playlist was changed; these may still name the old file:\r\r$L/A.m3u\r$L/Done.m3u\r"
            "$L/Deleted.m3u\r$L/Folder.m3u"},
        StartCase{"damaged_journal", Left::NewName, true, false, false,
                  "Tunedeck was stopped while renaming a song, and its note of the rename '$J' could not be "
                  "read: it is damaged. No playlist was changed; a playlist may still name the song's old "
                  "file."}),
    [](const auto& p) { return std::string(p.param.label); });

struct UnwritableCase {
    const char* label;
    const char* failing; // the playlist that cannot be written
    bool gone;           // it is deleted once the rename has begun
    bool folder;         // a folder takes its place once the rename has begun
    long sizeLimit;      // the largest file the program may write; 0 for no limit
    const char* reason;
};

void PrintTo(const UnwritableCase& c, std::ostream* out) {
    *out << c.label;
}

class UnwritablePlaylist : public Journaled, public ::testing::WithParamInterface<UnwritableCase> {};

// When one playlist cannot be rewritten, the song is still renamed, the edit in songview2 stands, the other
// playlists are updated under the busy pointer, and one message says how many were and which one still
// names the old file and why; that playlist keeps its bytes and no journal stays behind.
TEST_P(UnwritablePlaylist, TheSongIsRenamedAndTheMessageTellsTheTruth) {
    const UnwritableCase& c = GetParam();
    // A playlist long enough that a write of it passes the file-size limit.
    std::string longText;
    for (int i = 0; i < 200; ++i)
        longText += "#EXTINF:100,Song " + std::to_string(i) + "\r\n" + music + "/a.mp3\r\n";
    auto text = [&](const std::string& name, const std::string& song) {
        return (name == c.failing && c.sizeLimit > 0 ? longText : std::string()) + music + "/" + song +
               "\r\n";
    };
    const std::vector<std::string> named = {"Shown", "Fine", "Broken"};
    for (const std::string& name : named)
        writeFile(lists + "/" + name + ".m3u", text(name, "Jazz/My Song.mp3"));
    writeFile(lists + "/Other.m3u", music + "/a.mp3\r\n");
    build();
    click(playlistNode("Shown"));
    platform.boxes.clear();
    const std::string broken = lists + "/" + c.failing + ".m3u";
    const std::string expected =
        "The song 'My Song.mp3' was renamed to 'Renamed.mp3', and 2 playlist(s) were "
        "updated, but these playlists could not be changed and still name the old "
        "file:\r\r" +
        std::string(c.failing) + ": " + c.reason;

    const int status = underFileSizeLimit(c.sizeLimit > 0 ? c.sizeLimit : 1L << 40, [&] {
        bool busy = true;
        form.renameSteps = [&](RenameStep step, int) {
            if (step == RenameStep::FileRenamed && c.gone)
                fs::remove(broken);
            if (step == RenameStep::FileRenamed && c.folder) {
                fs::remove(broken);
                fs::create_directory(broken);
            }
            if (step == RenameStep::PlaylistWritten)
                busy = busy && platform.busyDepth == 1;
        };
        const bool stands = rename(Pane::songview2);
        const bool told = platform.boxes.size() == 2 && platform.boxes[1].text == expected &&
                          platform.boxes[1].icon == MsgIcon::Exclamation;
        if (!told)
            std::fprintf(stderr, "shown: %s\n", platform.boxes.back().text.c_str());
        return stands && told && busy && platform.busyDepth == 0 &&
               row(form.songview2, "Renamed") != nullptr && row(form.songview, "Renamed") != nullptr;
    });
    EXPECT_EQ(status, 0);

    EXPECT_FALSE(exists(oldSong));
    EXPECT_TRUE(exists(newSong));
    EXPECT_FALSE(exists(journal));
    for (const std::string& name : named) {
        const std::string path = lists + "/" + name + ".m3u";
        if (name != c.failing) {
            EXPECT_EQ(readFile(path), text(name, "Jazz/Renamed.mp3")) << name;
        } else if (c.gone) {
            EXPECT_FALSE(exists(path));
        } else if (c.folder) {
            EXPECT_TRUE(fs::is_directory(path));
        } else {
            EXPECT_EQ(readFile(path), text(name, "Jazz/My Song.mp3"));
        }
    }
    EXPECT_EQ(readFile(lists + "/Other.m3u"), music + "/a.mp3\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Failures, UnwritablePlaylist,
    ::testing::Values(
        UnwritableCase{"deleted_meanwhile", "Broken", true, false, 0, "No such file or directory"},
        UnwritableCase{"folder_in_its_place", "Broken", false, true, 0, "Is a directory"},
        UnwritableCase{"disk_limit", "Broken", false, false, 4096, "File too large"},
        UnwritableCase{"disk_limit_for_the_playlist_on_show", "Shown", false, false, 4096, "File too large"}),
    [](const auto& p) { return std::string(p.param.label); });

} // namespace
