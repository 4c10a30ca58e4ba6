#include "EditingFixture.h"

#include "editing/FileTransfer.h"
#include "platform/FileIdentity.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace tunedeck;
using tunedeck::test::EditingFixture;
using tunedeck::test::FakePlatform;
using tunedeck::test::readFile;
using tunedeck::test::writeFile;

namespace {

namespace fs = std::filesystem;

enum class Change { None, AppendLine, AppendWithoutEnd, Rewrite, Replace, Delete, ReplaceTheirLine };
enum class Command {
    Cut,
    Remove,
    CopyDrop,
    FileDrop,
    Paste,
    PasteBefore,
    Rename,
    RenameInSongview,
    MoveDrop
};

const char* changeName(Change c) {
    switch (c) {
    case Change::None:
        return "None";
    case Change::AppendLine:
        return "AppendLine";
    case Change::AppendWithoutEnd:
        return "AppendWithoutEnd";
    case Change::Rewrite:
        return "Rewrite";
    case Change::Replace:
        return "Replace";
    case Change::Delete:
        return "Delete";
    case Change::ReplaceTheirLine:
        return "ReplaceTheirLine";
    }
    return "";
}

const char* commandName(Command c) {
    switch (c) {
    case Command::Cut:
        return "Cut";
    case Command::Remove:
        return "Remove";
    case Command::CopyDrop:
        return "CopyDrop";
    case Command::FileDrop:
        return "FileDrop";
    case Command::Paste:
        return "Paste";
    case Command::PasteBefore:
        return "PasteBefore";
    case Command::Rename:
        return "Rename";
    case Command::RenameInSongview:
        return "RenameInSongview";
    case Command::MoveDrop:
        return "MoveDrop";
    }
    return "";
}

// What the playlist file holds after the command, with "{A}" for the full path of song A; nullopt for a
// file that must not exist. `refused`: the command's one message says the file was left as it was.
struct Outcome {
    std::optional<std::string> file;
    bool refused = false;
    bool asked = false;
};

struct Case {
    Change change;
    Command command;
    Outcome outcome;
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << changeName(c.change) << "_" << commandName(c.command);
}

const std::string kBase = "{A}\r\n{B}\r\n{C}\r\n";
const std::string kPlayerForm = "#EXTM3U\n#EXTINF:61,A\n{A}\n#EXTINF:62,B\n{B}\n#EXTINF:63,C\n{C}\n";

struct OutsideChanges : EditingFixture, ::testing::WithParamInterface<Case> {
    std::string list;

    OutsideChanges() {
        fillLibrary({"A", "B", "C", "D", "X"});
        showPlaylist("Mix", {"A", "B", "C"});
        list = playlistPath("Mix");
        platform.defaultAnswer = MsgResult::No;
    }

    std::string expand(std::string text) const {
        for (const char* name : {"B2", "A", "B", "C", "D", "X"}) {
            const std::string token = std::string("{") + name + "}";
            for (std::size_t at = text.find(token); at != std::string::npos; at = text.find(token, at))
                text.replace(at, token.size(), songPath(name));
        }
        return text;
    }

    // The songs a playlist text names, in order: what songview2 must show for it.
    static std::vector<std::string> songsIn(const std::string& pattern) {
        std::vector<std::string> out;
        for (std::size_t at = pattern.find('{'); at != std::string::npos; at = pattern.find('{', at + 1))
            out.push_back(pattern.substr(at + 1, pattern.find('}', at) - at - 1));
        return out;
    }

    // What a text editor, another player or a sync tool does to the file.
    void changeOutside(Change change) {
        switch (change) {
        case Change::None:
            break;
        case Change::AppendLine:
        case Change::AppendWithoutEnd: {
            // As printf ... >> file: opened for appending, written, closed.
            std::FILE* f = std::fopen(list.c_str(), "a");
            ASSERT_NE(f, nullptr);
            std::fputs((songPath("X") + (change == Change::AppendLine ? "\n" : "")).c_str(), f);
            std::fclose(f);
            break;
        }
        case Change::Rewrite:
            writeFile(list, expand(kPlayerForm));
            break;
        case Change::Replace:
        case Change::ReplaceTheirLine: {
            // A new file written beside it and renamed over it, as sync tools and many editors save.
            const std::string temp = list + ".part";
            writeFile(temp, expand(change == Change::Replace ? kBase + "{X}\r\n" : "{A}\r\n{X}\r\n{C}\r\n"));
            fs::rename(temp, list);
            break;
        }
        case Change::Delete:
            fs::remove(list);
            break;
        }
    }

    void run(Command command) {
        switch (command) {
        case Command::Cut:
            form.focusControl = Pane::songview2;
            selectPositions(form.songview2, {2});
            form.itemcut_Click();
            break;
        case Command::Remove:
            form.focusControl = Pane::songview2;
            selectPositions(form.songview2, {2});
            platform.answers.push_back(MsgResult::Yes); // "Are you sure you want to remove 'B' ..."
            form.itemdelete_Click();
            break;
        case Command::CopyDrop:
            selectPositions(form.songview, {4});
            form.songview_OLEStartDrag();
            form.songview2_OLEDragDrop(form.songview_OLESetData(), Form1::kDropEffectCopy);
            break;
        case Command::FileDrop:
            form.songview2_FileDrop(editing::DroppedFiles{{songPath("D")}, 0});
            break;
        case Command::Paste:
            form.focusControl = Pane::songview2;
            form.songview2.clearSelection();
            form.songview2.setCurrent(nullptr);
            form.itempaste_Click();
            break;
        case Command::PasteBefore:
            form.focusControl = Pane::songview2;
            selectPositions(form.songview2, {2});
            form.songview2.setCurrent(form.songview2.at(1));
            form.itempaste_Click();
            break;
        case Command::Rename: {
            form.focusControl = Pane::songview2;
            form.songview2.setCurrent(form.songview2.at(1));
            platform.answers.push_back(MsgResult::Yes); // "Are you sure you want to rename this song?"
            bool cancel = false;
            std::string name = "B2";
            form.songview2_AfterLabelEdit(cancel, name);
            break;
        }
        case Command::RenameInSongview: {
            form.focusControl = Pane::songview;
            form.songview.setCurrent(form.songview.at(1));
            platform.answers.push_back(MsgResult::Yes);
            bool cancel = false;
            std::string name = "B2";
            form.songview_AfterLabelEdit(cancel, name);
            break;
        }
        case Command::MoveDrop:
            // A dragged onto C, the last row.
            selectPositions(form.songview2, {1});
            form.songview2.setCurrent(form.songview2.at(0));
            form.songview2_OLEStartDrag();
            form.songview2_OLEDragOver(2);
            form.songview2_OLEDragDrop(form.songview2_OLESetData(), Form1::kDropEffectMove);
            break;
        }
    }

    // The clipboard holds song D, copied from songview.
    void copyD() {
        form.focusControl = Pane::songview;
        selectPositions(form.songview, {4});
        form.itemcopy_Click();
    }
};

// Another program's change between the load and a command that writes the playlist is never lost: the
// command's change goes into the changed file, or is refused with the file left as the other program
// made it; a file the other program deleted is made again only when the user says so. songview2 then shows
// the file as it is, and the next save takes that file for its own.
TEST_P(OutsideChanges, KeepsTheOtherProgramsLines) {
    const Case& c = GetParam();
    if (c.command == Command::Paste || c.command == Command::PasteBefore)
        copyD();
    changeOutside(c.change);
    const std::size_t boxesBefore = platform.boxes.size();
    run(c.command);

    std::vector<FakePlatform::Box> boxes(platform.boxes.begin() + static_cast<long>(boxesBefore),
                                         platform.boxes.end());
    // The command's own confirmation is not what this is about.
    std::erase_if(boxes, [](const FakePlatform::Box& b) {
        return b.title == "Confirm Song Remove" || b.title == "Rename a song";
    });
    if (c.outcome.asked) {
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "The playlist '" + list +
                                     "' was deleted by another program.  Save it again with your change?");
        EXPECT_EQ(boxes[0].icon, MsgIcon::Question);
        EXPECT_EQ(boxes[0].buttons, MsgButtons::YesNoDefaultNo);
    } else if (c.outcome.refused) {
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].text.find("'" + list + "'"), std::string::npos) << boxes[0].text;
        EXPECT_NE(boxes[0].text.find("Nothing was changed in it."), std::string::npos) << boxes[0].text;
    } else {
        EXPECT_TRUE(boxes.empty()) << boxes[0].text;
    }

    if (!c.outcome.file) {
        EXPECT_FALSE(fs::exists(list));
        EXPECT_EQ(form.songview2.count(), 0);
        return;
    }
    EXPECT_EQ(readFile(list), expand(*c.outcome.file));
    EXPECT_EQ(names(form.songview2), songsIn(*c.outcome.file));
    EXPECT_EQ(form.shownPlaylist.identity, identityOf(list));
    if (c.command == Command::Cut) {
        EXPECT_EQ(form.clipboard.full, !c.outcome.refused);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, OutsideChanges,
    ::testing::Values(
        Case{Change::None, Command::Cut, {"{A}\r\n{C}\r\n"}},
        Case{Change::None, Command::Remove, {"{A}\r\n{C}\r\n"}},
        Case{Change::None, Command::CopyDrop, {kBase + "{D}\r\n"}},
        Case{Change::None, Command::Paste, {kBase + "{D}\r\n"}},
        Case{Change::None, Command::Rename, {"{A}\r\n{B2}\r\n{C}\r\n"}},

        Case{Change::AppendLine, Command::Cut, {"{A}\r\n{C}\r\n{X}\n"}},
        Case{Change::AppendLine, Command::Remove, {"{A}\r\n{C}\r\n{X}\n"}},
        Case{Change::AppendLine, Command::CopyDrop, {kBase + "{X}\n{D}\r\n"}},
        Case{Change::AppendLine, Command::Paste, {kBase + "{X}\n{D}\r\n"}},
        Case{Change::AppendLine, Command::Rename, {"{A}\r\n{B2}\r\n{C}\r\n{X}\n"}},

        Case{Change::AppendWithoutEnd, Command::Cut, {"{A}\r\n{C}\r\n{X}"}},
        Case{Change::AppendWithoutEnd, Command::Remove, {"{A}\r\n{C}\r\n{X}"}},
        Case{Change::AppendWithoutEnd, Command::CopyDrop, {kBase + "{X}\r\n{D}\r\n"}},
        Case{Change::AppendWithoutEnd, Command::Paste, {kBase + "{X}\r\n{D}\r\n"}},
        Case{Change::AppendWithoutEnd, Command::Rename, {"{A}\r\n{B2}\r\n{C}\r\n{X}"}},

        Case{Change::Rewrite, Command::Cut, {"#EXTM3U\n#EXTINF:61,A\n{A}\n#EXTINF:63,C\n{C}\n"}},
        Case{Change::Rewrite, Command::Remove, {"#EXTM3U\n#EXTINF:61,A\n{A}\n#EXTINF:63,C\n{C}\n"}},
        Case{Change::Rewrite, Command::CopyDrop, {kPlayerForm + "{D}\n"}},
        Case{Change::Rewrite, Command::Paste, {kPlayerForm + "{D}\n"}},
        Case{Change::Rewrite,
             Command::Rename,
             {"#EXTM3U\n#EXTINF:61,A\n{A}\n#EXTINF:62,B\n{B2}\n#EXTINF:63,C\n{C}\n"}},

        Case{Change::Replace, Command::Cut, {"{A}\r\n{C}\r\n{X}\r\n"}},
        Case{Change::Replace, Command::Remove, {"{A}\r\n{C}\r\n{X}\r\n"}},
        Case{Change::Replace, Command::CopyDrop, {kBase + "{X}\r\n{D}\r\n"}},
        Case{Change::Replace, Command::Paste, {kBase + "{X}\r\n{D}\r\n"}},
        Case{Change::Replace, Command::Rename, {"{A}\r\n{B2}\r\n{C}\r\n{X}\r\n"}},

        Case{Change::ReplaceTheirLine, Command::Cut, {"{A}\r\n{X}\r\n{C}\r\n", true}},
        Case{Change::ReplaceTheirLine, Command::Remove, {"{A}\r\n{X}\r\n{C}\r\n", true}},
        Case{Change::ReplaceTheirLine, Command::CopyDrop, {"{A}\r\n{X}\r\n{C}\r\n{D}\r\n"}},
        Case{Change::ReplaceTheirLine, Command::Paste, {"{A}\r\n{X}\r\n{C}\r\n{D}\r\n"}},
        Case{Change::ReplaceTheirLine, Command::Rename, {"{A}\r\n{X}\r\n{C}\r\n", true}},

        Case{Change::Delete, Command::Cut, {std::nullopt, false, true}},
        Case{Change::Delete, Command::Remove, {std::nullopt, false, true}},
        Case{Change::Delete, Command::CopyDrop, {std::nullopt, false, true}},
        Case{Change::Delete, Command::Paste, {std::nullopt, false, true}},
        Case{Change::Delete, Command::Rename, {std::nullopt, false, true}},

        Case{Change::None, Command::RenameInSongview, {"{A}\r\n{B2}\r\n{C}\r\n"}},
        Case{Change::AppendLine, Command::RenameInSongview, {"{A}\r\n{B2}\r\n{C}\r\n{X}\n"}},
        Case{Change::Rewrite,
             Command::RenameInSongview,
             {"#EXTM3U\n#EXTINF:61,A\n{A}\n#EXTINF:62,B\n{B2}\n#EXTINF:63,C\n{C}\n"}},
        Case{Change::ReplaceTheirLine, Command::RenameInSongview, {"{A}\r\n{X}\r\n{C}\r\n", true}},
        Case{Change::Delete, Command::RenameInSongview, {std::nullopt, false, true}},

        Case{Change::None, Command::FileDrop, {kBase + "{D}\r\n"}},
        Case{Change::AppendWithoutEnd, Command::FileDrop, {kBase + "{X}\r\n{D}\r\n"}},
        Case{Change::Rewrite, Command::FileDrop, {kPlayerForm + "{D}\n"}},
        Case{Change::Delete, Command::FileDrop, {std::nullopt, false, true}},

        Case{Change::None, Command::PasteBefore, {"{A}\r\n{D}\r\n{B}\r\n{C}\r\n"}},
        Case{Change::AppendLine, Command::PasteBefore, {"{A}\r\n{D}\r\n{B}\r\n{C}\r\n{X}\n"}},
        // D goes before the line that describes B.
        Case{Change::Rewrite,
             Command::PasteBefore,
             {"#EXTM3U\n#EXTINF:61,A\n{A}\n{D}\n#EXTINF:62,B\n{B}\n#EXTINF:63,C\n{C}\n"}},
        // B is gone; D still follows A.
        Case{Change::ReplaceTheirLine, Command::PasteBefore, {"{A}\r\n{D}\r\n{X}\r\n{C}\r\n"}},
        Case{Change::Delete, Command::PasteBefore, {std::nullopt, false, true}},

        Case{Change::None, Command::MoveDrop, {"{B}\r\n{C}\r\n{A}\r\n"}},
        Case{Change::AppendLine, Command::MoveDrop, {"{B}\r\n{C}\r\n{X}\n{A}\r\n"}},
        // A would leave its "#EXTINF" line behind.
        Case{Change::Rewrite, Command::MoveDrop, {kPlayerForm, true}},
        Case{Change::ReplaceTheirLine, Command::MoveDrop, {"{X}\r\n{C}\r\n{A}\r\n"}},
        Case{Change::Delete, Command::MoveDrop, {std::nullopt, false, true}}),
    [](const ::testing::TestParamInfo<Case>& param) {
        return std::string(changeName(param.param.change)) + "_" + commandName(param.param.command);
    });

// A playlist another program deleted is written again, with the user's change, when the user says Yes.
TEST_F(OutsideChanges, DeletedPlaylistSavedAgainOnYes) {
    fs::remove(list);
    form.focusControl = Pane::songview2;
    selectPositions(form.songview2, {2});
    platform.answers = {MsgResult::Yes, MsgResult::Yes};
    form.itemdelete_Click();
    EXPECT_EQ(readFile(list), expand("{A}\r\n{C}\r\n"));
    EXPECT_EQ(form.shownPlaylist.identity, identityOf(list));
}

// A change the file's size does not show (an edit in place of the same length) is seen by its time to the
// nanosecond, and a second command right after a merged one writes at once, without asking.
TEST_F(OutsideChanges, SameSizeChangeSeenAndOwnWritesNot) {
    // Same size, same inode: only the modification time tells.
    struct timespec times[2] = {{0, UTIME_OMIT}, {0, 0}};
    const std::optional<FileIdentity> before = identityOf(list);
    ASSERT_TRUE(before);
    times[1].tv_sec = static_cast<time_t>(before->mtimeNs / 1'000'000'000);
    times[1].tv_nsec = static_cast<long>(before->mtimeNs % 1'000'000'000) + 1;
    writeFile(list, expand("{A}\r\n{C}\r\n{B}\r\n"));
    ASSERT_EQ(::utimensat(AT_FDCWD, list.c_str(), times, 0), 0);
    ASSERT_EQ(identityOf(list)->size, before->size);
    form.focusControl = Pane::songview2;
    selectPositions(form.songview2, {1});
    form.itemcut_Click();
    // A was removed from their order; B stays where they put it.
    EXPECT_EQ(readFile(list), expand("{C}\r\n{B}\r\n"));
    EXPECT_EQ(names(form.songview2), (std::vector<std::string>{"C", "B"}));
    EXPECT_TRUE(platform.boxes.empty());
    // The next save finds the file as this program left it.
    selectPositions(form.songview2, {2});
    form.itemcut_Click();
    EXPECT_EQ(readFile(list), expand("{C}\r\n"));
    EXPECT_TRUE(platform.boxes.empty());
}

} // namespace
