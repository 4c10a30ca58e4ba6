/*
 * Drives the main window's commands against playlists, songs and programs that fail, and checks
 * what the user is told and what is left in the file, the list, the clipboard, the tree and the
 * trash. The shared fixture first puts a good playlist on show; a test then spoils the disk or
 * sets the fake platform's answers, runs a command and compares the texts the platform recorded.
 * All tests but the rename one take their cases from a table. Checks that need a file-size limit
 * or an ordinary user run inside a helper that hands back only a status, 0 meaning that every
 * condition held.
 */
#include "../editing/EditingFixture.h"

#include "CaseName.h"
#include "ChildProcess.h"
#include "catalogue/NodeKinds.h"
#include "editing/FileTransfer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tunedeck;
using tunedeck::editing::DroppedFiles;
using tunedeck::test::EditingFixture;
using tunedeck::test::readFile;
using tunedeck::test::writeFile;

namespace fs = std::filesystem;

namespace {

struct Messages : EditingFixture {
    // The tables' commands drive the window from outside the fixture.
    using LibraryFixture::dir;
    using LibraryFixture::form;
    using LibraryFixture::platform;

    // Playlist Mix of A, B, C on show, D in the song list.
    Messages() {
        // D is the song list's only row, so position 1 there, or the drop text "1,", means D
        // throughout the tables.
        fillLibrary({"D"});
        showPlaylist("Mix", {"A", "B", "C"});
    }

    // Another program put a folder where the playlist's file was: every write of it is refused, for root
    // too.
    void folderInPlace(const std::string& name) {
        // The file has to go first, since a directory cannot be made where a file stands. With no
        // file there, remove just returns false, so this also works for a name that has only a
        // node.
        fs::remove(playlistPath(name));
        fs::create_directory(playlistPath(name));
    }

    // Adds a node for a playlist, making the Personal Playlists group on first use. The group is
    // looked up before it is added because a non-empty key may be in the tree only once; for the
    // same reason a name whose node already exists must not be passed. No file is made: the caller
    // puts what it needs at the path.
    TreeNode* playlistNode(const std::string& name) {
        TreeNode* personal = form.playlistview.find(kPersonalTag);
        if (!personal) {
            personal = form.playlistview.add(nullptr, kPersonalTag, "Personal Playlists", 0);
            personal->tag = kGroupTag;
        }
        // The path is the node's key, so the tests find the node again with
        // find(playlistPath(name)). Its tag is the key of its group, while the group itself
        // carries kGroupTag.
        TreeNode* node = form.playlistview.add(personal, playlistPath(name), name, 0);
        node->tag = kPersonalTag;
        return node;
    }

    // Static, because the case tables call it with no fixture object at hand. With "pasting" and
    // "pasting the song(s) into" it gives "... while pasting your song(s): 'Is a directory' ...
    // the playlist you are pasting the song(s) into exists ...".
    static std::string failure(const std::string& verb, const std::string& where,
                               const std::string& after = "") {
        // The reason is fixed to the system's text for EISDIR, so this suits only a write that met
        // a folder; the cases with another reason spell out their whole message.
        return "The following error occured while " + verb +
               " your song(s): 'Is a directory'\r\rPlease make " + "sure the playlist you are " + where +
               " exists and is not write protected." + after;
    }
};

struct CommandCase {
    const char* name;
    std::function<void(Messages&)> run;
    // The full text of the one box the command may show.
    std::string expected;
};

// WithParamInterface adds GetParam to a fixture that is already a gtest Test, so the plain TEST_F
// below can share Messages with the tables, and *this can be passed to a case's run as a
// Messages&.
struct FailureByCommand : Messages, ::testing::WithParamInterface<CommandCase> {};

} // namespace

// Each command that cannot write its playlist names itself in the failure, in the paste message's shape.
TEST_P(FailureByCommand, NamesTheCommand) {
    // Done after the constructor has shown Mix, so the list still holds A, B and C and the command
    // gets as far as its write before it meets the folder.
    folderInPlace("Mix");
    GetParam().run(*this);
    // Comparing the whole vector also proves that just one box was shown.
    EXPECT_EQ(platform.texts(), std::vector<std::string>{GetParam().expected});
}

INSTANTIATE_TEST_SUITE_P(
    Commands, FailureByCommand,
    ::testing::Values(CommandCase{"Paste",
                                  [](Messages& m) {
                                      // The clipboard is filled directly with the song list's
                                      // rows, here D, so the case depends on the paste alone and
                                      // not on a Copy before it.
                                      m.form.clipboard.take(m.form.songview.rows());
                                      m.form.clipboard.full = true;
                                      // selectPositions counts from 1 and at() from 0: position 2
                                      // and at(1) are both B. The selected row and the current row
                                      // are set to the same song.
                                      m.selectPositions(m.form.songview2, {2});
                                      m.form.songview2.setCurrent(m.form.songview2.at(1));
                                      m.form.focusControl = Pane::songview2;
                                      m.form.itempaste_Click();
                                  },
                                  Messages::failure("pasting", "pasting the song(s) into")},
                      CommandCase{
                          "Cut",
                          [](Messages& m) {
                              // Only the cut's message has a further sentence, which tells the
                              // user that B has not left the playlist.
                              m.selectPositions(m.form.songview2, {2});
                              m.form.focusControl = Pane::songview2;
                              m.form.itemcut_Click();
                          },
                          Messages::failure("cutting", "cutting the song(s) from",
                                            "  Nothing was cut: the song(s) are still in the playlist.")},
                      CommandCase{"CopyDrop",
                                  [](Messages& m) {
                                      // The drag starts in the song list and ends in the playlist,
                                      // so "1," is a position in the source list and means D, not
                                      // A.
                                      m.form.songview_OLEStartDrag();
                                      m.form.songview2_OLEDragDrop(std::string("1,"), Form1::kDropEffectCopy);
                                  },
                                  Messages::failure("dropping", "dropping the song(s) into")},
                      CommandCase{"MoveDrop",
                                  [](Messages& m) {
                                      // Source and target are the same list here, which with the
                                      // move effect makes the drop a reordering, and the message
                                      // says "moving ... in" where a copy says "dropping ...
                                      // into".
                                      m.selectPositions(m.form.songview2, {1});
                                      m.form.songview2.setCurrent(m.form.songview2.at(0));
                                      m.form.songview2_OLEStartDrag();
                                      // OLEDragDrop is given no place, only the text and the
                                      // effect, so the hover comes before it, as it does in a real
                                      // drag.
                                      m.form.songview2_OLEDragOver(2);
                                      m.form.songview2_OLEDragDrop(std::string("1,"), Form1::kDropEffectMove);
                                  },
                                  Messages::failure("moving", "moving the song(s) in")},
                      CommandCase{"FileDrop",
                                  [](Messages& m) {
                                      // This drop goes to a tree node and not to the playlist on
                                      // show, so the folder the test body put at Mix does not
                                      // touch it; Other needs a folder of its own.
                                      TreeNode* other = m.playlistNode("Other");
                                      m.folderInPlace("Other");
                                      m.form.playlistview_FileDrop(other, DroppedFiles{{m.songPath("D")}, 0});
                                  },
                                  Messages::failure("dropping", "dropping the song(s) into")}),
    tunedeck::test::CaseName());

namespace {

// A command whose save is refused for size, with its full message and the clipboard state that
// must follow.
struct RefusedCase {
    const char* name;
    std::function<void(Messages&)> run;
    std::string expected;
    bool clipped; // whether the clipboard still holds songs after
};

struct RefusedSave : Messages, ::testing::WithParamInterface<RefusedCase> {};

} // namespace

// A Cut, an insert, a Remove or a move whose save the disk refuses leaves the file as it was and the list
// showing just that file: the list never shows what the file does not hold.
TEST_P(RefusedSave, KeepsFileAndListInStep) {
    const RefusedCase& c = GetParam();
    // Taken before the command runs, as the bytes that both the check inside the limit and the one
    // after it compare with.
    const std::string before = readFile(playlistPath("Mix"));
    // A limit of 16 bytes refuses any rewrite of Mix, even one that leaves just two songs, since
    // each line is a full path plus CR LF. Unlike permission bits, the limit holds for root too,
    // so the case needs no change of user.
    const int status = tunedeck::test::underFileSizeLimit(16, [&] {
        c.run(*this);
        // Only a status comes back from the helper, so the text actually shown is printed here;
        // otherwise a failure would not tell which message appeared.
        if (platform.texts() != std::vector<std::string>{c.expected})
            std::fprintf(stderr, "shown: %s\n", platform.texts().empty() ? "" : platform.texts()[0].c_str());
        // The rows must still be numbered without a gap: keys count from 0 and the shown numbers
        // from 1, so A is "Key0 001" and C is "Key2 003". A row taken out and put back wrongly
        // would show here even if the names were right.
        return platform.texts() == std::vector<std::string>{c.expected} &&
               names(form.songview2) == std::vector<std::string>{"A", "B", "C"} &&
               numbering(form.songview2) == std::vector<std::string>{"Key0 001", "Key1 002", "Key2 003"} &&
               form.clipboard.full == c.clipped && readFile(playlistPath("Mix")) == before;
    });
    EXPECT_EQ(status, 0);
    // Read once more after the helper has returned, so that a change made to the file after the
    // lambda's own check is caught as well.
    EXPECT_EQ(readFile(playlistPath("Mix")), before);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, RefusedSave,
    ::testing::Values(
        RefusedCase{"Cut",
                    [](Messages& m) {
                        // The clipboard must stay empty after the refusal: B is still in the
                        // playlist, and a clipboard holding it as cut would let a paste add it a
                        // second time.
                        m.selectPositions(m.form.songview2, {2});
                        m.form.focusControl = Pane::songview2;
                        m.form.itemcut_Click();
                    },
                    "The following error occured while cutting your song(s): 'File too large'\r\rPlease make "
                    "sure the playlist you are cutting the song(s) from exists and is not write protected.  "
                    "Nothing was cut: the song(s) are still in the playlist.",
                    false},
        RefusedCase{"PasteBefore",
                    [](Messages& m) {
                        m.form.clipboard.take(m.form.songview.rows());
                        m.form.clipboard.full = true;
                        // With B selected the paste is an insert before it, which needs the file
                        // written anew. D must stay on the clipboard, so the paste can be tried
                        // again.
                        m.selectPositions(m.form.songview2, {2});
                        m.form.songview2.setCurrent(m.form.songview2.at(1));
                        m.form.focusControl = Pane::songview2;
                        m.form.itempaste_Click();
                    },
                    "The following error occured while pasting your song(s): 'File too large'\r\rPlease make "
                    "sure the playlist you are pasting the song(s) into exists and is not write protected.",
                    true},
        RefusedCase{"Remove",
                    [](Messages& m) {
                        m.selectPositions(m.form.songview2, {2});
                        m.form.focusControl = Pane::songview2;
                        // Remove asks before it acts; the queued Yes lets it go on to the save
                        // that is refused.
                        m.platform.answers = {MsgResult::Yes};
                        m.form.itemdelete_Click();
                        // With the question taken out, the recorded texts hold only the failure
                        // and compare with a single expected string, as in the other cases.
                        m.platform.boxes.erase(m.platform.boxes.begin()); // the question
                    },
                    "The following error occured while trying to delete your song/playlist: 'File too "
                    "large'\r\rPlease make sure the song(s)/playlist(s) you want to delete are in existance, "
                    "and are not write protected.",
                    false},
        RefusedCase{"MoveDrop",
                    [](Messages& m) {
                        // Moves A within the list. The clipboard plays no part in a drag, so it
                        // must be empty afterwards.
                        m.selectPositions(m.form.songview2, {1});
                        m.form.songview2.setCurrent(m.form.songview2.at(0));
                        m.form.songview2_OLEStartDrag();
                        m.form.songview2_OLEDragOver(2);
                        m.form.songview2_OLEDragDrop(std::string("1,"), Form1::kDropEffectMove);
                    },
                    "The following error occured while moving your song(s): 'File too large'\r\rPlease make "
                    "sure the playlist you are moving the song(s) in exists and is not write protected.",
                    false}),
    tunedeck::test::CaseName());

namespace {

// A way to add D at the end of Mix, with the word its message uses for it.
struct AddCase {
    const char* name;
    std::function<void(Messages&)> run;
    const char* done; // "pasted" or "dropped"
};

struct AddedNotReadBack : Messages, ::testing::WithParamInterface<AddCase> {};

} // namespace

// Songs added at the end of a playlist whose reading stopped short (an I/O error) are in the file: the
// command says so and that the list may not show it all, never that it failed, and writes nothing over it.
TEST_P(AddedNotReadBack, SaysTheSongsWentIn) {
    // Set after the constructor's good read, so all three rows are on show and only the recorded
    // error makes the playlist count as partly read.
    form.shownPlaylist.readError = EIO; // as a read that failed part-way leaves it
    GetParam().run(*this);
    const std::string path = playlistPath("Mix");
    EXPECT_EQ(platform.texts(),
              std::vector<std::string>{
                  std::string("Your song(s) were ") + GetParam().done + " into the playlist '" + path +
                  "', but it could not be read back: 'Input/output error'\r\rThe list "
                  "may not show all of the playlist.  Reload it to see it as it is now."});
    // D follows the old lines once, and A, B and C are unchanged. Saving the list over the file
    // would lose whatever a short read had missed, so the songs have to be appended.
    EXPECT_EQ(readFile(path), songPath("A") + "\r\n" + songPath("B") + "\r\n" + songPath("C") + "\r\n" +
                                  songPath("D") + "\r\n");
    // The parentheses keep the macro from splitting its argument at the commas inside the braces.
    EXPECT_EQ(names(form.songview2), (std::vector<std::string>{"A", "B", "C", "D"}));
}

INSTANTIATE_TEST_SUITE_P(
    Commands, AddedNotReadBack,
    ::testing::Values(AddCase{"Paste",
                              [](Messages& m) {
                                  m.form.clipboard.take(m.form.songview.rows());
                                  m.form.clipboard.full = true;
                                  // Marked as cut so that the case also shows the paste finishing
                                  // the cut: the songs went in, so the clipboard must be emptied
                                  // although a message is shown.
                                  m.form.clipboard.isCut = true;
                                  // With nothing selected the paste goes to the end of the
                                  // playlist; a selected row would make it an insert, which
                                  // rewrites the file.
                                  m.form.songview2.clearSelection();
                                  m.form.focusControl = Pane::songview2;
                                  m.form.itempaste_Click();
                                  // The cut songs are in the playlist now.
                                  EXPECT_FALSE(m.form.clipboard.full);
                              },
                              "pasted"},
                      AddCase{"CopyDrop",
                              [](Messages& m) {
                                  // No hover comes before this drop, so D goes to the end.
                                  m.form.songview_OLEStartDrag();
                                  m.form.songview2_OLEDragDrop(std::string("1,"), Form1::kDropEffectCopy);
                              },
                              "dropped"},
                      AddCase{"FileDrop",
                              [](Messages& m) {
                                  // Files dropped on the list itself go into the playlist on show,
                                  // with no tree node involved.
                                  m.form.songview2_FileDrop(DroppedFiles{{m.songPath("D")}, 0});
                              },
                              "dropped"}),
    tunedeck::test::CaseName());

namespace {

struct UnreadableCase {
    const char* name;
    std::function<void(Messages&, const std::string&)> make; // puts the unreadable thing at the path
    bool dropPrivileges;                                     // open it as an ordinary user
    // The errno the read must fail with; its strerror text is the reason expected in the message.
    int error;
};

struct UnreadablePlaylist : Messages, ::testing::WithParamInterface<UnreadableCase> {};

// Leaves root for the user nobody, so that permissions hold.
bool becomeNobody() {
    // The order matters: once setuid has given up root, the process may no longer change its
    // groups. It has to start as root, as setgroups fails otherwise and the whole result is false.
    return ::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0;
}

} // namespace

// A playlist that is there but cannot be read is reported as unreadable with the reason, and its node
// stays; nothing asks to remove it.
TEST_P(UnreadablePlaylist, IsReportedAndKept) {
    const UnreadableCase& c = GetParam();
    // The node is added before anything exists at its path, and its pointer is kept to show later
    // that the very same node stayed.
    TreeNode* node = playlistNode("Locked");
    c.make(*this, playlistPath("Locked"));
    const std::string expected = "The playlist '" + playlistPath("Locked") + "' cannot be read: '" +
                                 std::strerror(c.error) + "'.  It stays in the list of playlists.";
    // Returns a bool instead of using EXPECT, because one case runs it in a child process, whose
    // gtest failures would not reach the parent.
    auto check = [&] {
        // Clears the rows of Mix that the constructor put on show, so that a count of 0 at the end
        // means nothing of Locked was listed.
        form.songview2.clear();
        form.songview2.setListTag(playlistPath("Locked"));
        form.playlistview.select(node);
        form.loadPlaylist(playlistPath("Locked"));
        if (platform.texts() != std::vector<std::string>{expected})
            std::fprintf(stderr, "shown: %s\n", platform.texts().empty() ? "" : platform.texts()[0].c_str());
        // The text comparison stands first: it proves there is exactly one box, which makes
        // boxes[0] valid to read.
        return platform.texts() == std::vector<std::string>{expected} &&
               platform.boxes[0].title == "Unable to open playlist" &&
               form.playlistview.find(playlistPath("Locked")) == node && form.songview2.count() == 0;
    };
    // Root cannot be taken back once given up, so this case runs in a child and the test process
    // keeps its rights. The other cases fail for root as well and run in place.
    if (c.dropPrivileges)
        EXPECT_EQ(tunedeck::test::inChild([&] { return becomeNobody() && check(); }), 0);
    else
        EXPECT_TRUE(check());
    // symlink_status looks at the entry without following it, so in the InputOutput case it is the
    // link itself that must still be there.
    EXPECT_TRUE(fs::exists(fs::symlink_status(playlistPath("Locked"))));
}

INSTANTIATE_TEST_SUITE_P(
    Failures, UnreadablePlaylist,
    ::testing::Values(
        UnreadableCase{"Folder", [](Messages&, const std::string& p) { fs::create_directory(p); }, false,
                       EISDIR},
        // Reading the process's own memory at address 0 fails as a failing disk does.
        UnreadableCase{"InputOutput",
                       [](Messages&, const std::string& p) { fs::create_symlink("/proc/self/mem", p); },
                       false, EIO},
        UnreadableCase{"NoPermission",
                       [](Messages& m, const std::string& p) {
                           // The content is a good playlist, so only the permissions can make the
                           // read fail.
                           writeFile(p, m.songPath("A") + "\r\n");
                           // The folders are opened to everyone so that nobody can reach the file;
                           // the EACCES then comes from the file's own bits and not from the way
                           // to it.
                           fs::permissions(m.dir.str(), fs::perms::all);
                           fs::permissions(m.dir.str() + "/playlists", fs::perms::all);
                           fs::permissions(p, fs::perms::none);
                       },
                       true, EACCES}),
    tunedeck::test::CaseName());

// Renaming a playlist whose name holds a folder now refuses with the reason and keeps the node and its
// text; it is not called missing.
TEST_F(Messages, RenamingAFolderInPlaceIsNotMissing) {
    TreeNode* node = playlistNode("Locked");
    // playlistNode made only the node, so the path is free for the folder.
    fs::create_directory(playlistPath("Locked"));
    form.playlistview.select(node);
    // Starts false so that the true checked below can come only from the handler, which refuses
    // the new label that way.
    bool cancel = false;
    form.playlistview_AfterLabelEdit(cancel, "Open");
    EXPECT_TRUE(cancel);
    EXPECT_EQ(platform.texts(),
              std::vector<std::string>{"The playlist '" + playlistPath("Locked") +
                                       "' cannot be read: 'Is a directory'.  It stays in the "
                                       "list of playlists."});
    EXPECT_EQ(form.playlistview.find(playlistPath("Locked")), node);
    EXPECT_TRUE(fs::is_directory(playlistPath("Locked")));
}

namespace {

// What the platform gives as the default player, and the words the message must make of it; an
// empty player means that there is none.
struct PlayerCase {
    const char* name;
    std::string player;
    std::string named;
};

struct PlaylistPlayer : Messages, ::testing::WithParamInterface<PlayerCase> {};

} // namespace

// A hand-off that finds no player names the desktop's default application for playlists, or says there is
// none, where the message named Windows95.
TEST_P(PlaylistPlayer, IsNamed) {
    platform.playerName = GetParam().player;
    // Every launch result queued is 31, which the message words as no application being associated
    // with the extension.
    platform.shellResults = {31, 31};
    form.playList("/p/Party.m3u");
    EXPECT_EQ(
        platform.texts(),
        std::vector<std::string>{
            "An error occured trying to play your song(s) in playlist '/p/Party.m3u'\r\rPlease make sure "
            "files with the extension .m3u are associated with a player in the desktop's default "
            "applications; " +
            GetParam().named + ".\r\rThere is no application associated with the given filename extension."});
}

INSTANTIATE_TEST_SUITE_P(Players, PlaylistPlayer,
                         ::testing::Values(PlayerCase{"Set", "VLC media player",
                                                      "their default application now is 'VLC media player'"},
                                           PlayerCase{"None", "",
                                                      "no application is the default for them now"}),
                         tunedeck::test::CaseName());

namespace {

// The editor's path, the code its launch gives and the resulting message. The code appears in the
// text as it is: 5 becomes "Error #5".
struct EditorCase {
    const char* name;
    std::string editor;
    int result;
    std::string expected;
};

struct EditorFailure : Messages, ::testing::WithParamInterface<EditorCase> {};

} // namespace

// Edit names the editor it tried (or that there was none) and why it did not start, never notepad.exe.
TEST_P(EditorFailure, NamesEditorAndReason) {
    // Edit works on the selected node, so Mix is selected first.
    form.playlistview.select(form.playlistview.find(playlistPath("Mix")));
    platform.editorPath = GetParam().editor;
    platform.editorResult = GetParam().result;
    form.itemedit_Click();
    EXPECT_EQ(platform.texts(), std::vector<std::string>{GetParam().expected});
}

// The code picks the reason: 2 is not found, 5 is access denied, 31 is could not be started. With
// an empty editor path the same 31 reads "no application is set to open text files", and "a text
// editor" stands where the path would be.
INSTANTIATE_TEST_SUITE_P(
    Editors, EditorFailure,
    ::testing::Values(
        EditorCase{
            "NotFound", "/usr/bin/gedit", 2,
            "Error #2 occured while trying to launch '/usr/bin/gedit' to edit your playlist: the program "
            "was not found.\r\rPlease make sure you have '/usr/bin/gedit' on your system as the "
            "desktop's default application for text files"},
        EditorCase{
            "Refused", "/usr/bin/mousepad", 5,
            "Error #5 occured while trying to launch '/usr/bin/mousepad' to edit your playlist: access to "
            "it was denied.\r\rPlease make sure you have '/usr/bin/mousepad' on your system as the "
            "desktop's default application for text files"},
        EditorCase{
            "NotStarted", "/usr/bin/gedit", 31,
            "Error #31 occured while trying to launch '/usr/bin/gedit' to edit your playlist: it could "
            "not be started.\r\rPlease make sure you have '/usr/bin/gedit' on your system as the "
            "desktop's default application for text files"},
        EditorCase{
            "NoEditor", "", 31,
            "Error #31 occured while trying to launch a text editor to edit your playlist: no "
            "application is set to open text files.\r\rPlease make sure you have a text editor on your "
            "system as the desktop's default application for text files"}),
    tunedeck::test::CaseName());

namespace {

struct DeleteCase {
    const char* name;
    // A function and not a string, since the path lies in the fixture's temporary folder and is
    // known only once the fixture exists.
    std::function<std::string(Messages&)> file; // the file made unreadable
    std::function<void(Messages&)> run;         // deletes it as an ordinary user
};

struct UnreadableDeleted : Messages, ::testing::WithParamInterface<DeleteCase> {};

} // namespace

// Deleting a song or a playlist that the user may not read still sends its file to the trash: it is there,
// so it is never passed over as gone while its row or node leaves the window.
TEST_P(UnreadableDeleted, GoesToTheTrash) {
    // The folders are opened so that the ordinary user can reach the file and change what they
    // hold; the file alone is closed to reading.
    fs::permissions(dir.str(), fs::perms::all);
    for (const char* folder : {"/music", "/playlists"})
        fs::permissions(dir.str() + folder, fs::perms::all);
    const std::string path = GetParam().file(*this);
    // Comes last, after the fixture has finished with the file. Root would still read it, hence
    // the child that becomes nobody.
    fs::permissions(path, fs::perms::none);
    const int status = tunedeck::test::inChild([&] {
        if (!becomeNobody())
            return false;
        GetParam().run(*this);
        // The list of trashed paths is changed in the child's memory only, so it has to be
        // compared there. It must hold this path once and nothing else.
        return platform.trashed == std::vector<std::string>{path};
    });
    EXPECT_EQ(status, 0);
}

INSTANTIATE_TEST_SUITE_P(Files, UnreadableDeleted,
                         ::testing::Values(DeleteCase{"Song", [](Messages& m) { return m.songPath("D"); },
                                                      [](Messages& m) {
                                                          // Position 1 of the song list is D, the file that
                                                          // file() named.
                                                          m.selectPositions(m.form.songview, {1});
                                                          m.form.focusControl = Pane::songview;
                                                          m.form.itemdelete_Click();
                                                      }},
                                           DeleteCase{"Playlist",
                                                      [](Messages& m) { return m.playlistPath("Mix"); },
                                                      [](Messages& m) {
                                                          m.form.playlistview.select(m.form.playlistview.find(
                                                              m.playlistPath("Mix")));
                                                          // The same itemdelete_Click serves both cases; the
                                                          // focused pane decides whether a song or the
                                                          // selected playlist is deleted.
                                                          m.form.focusControl = Pane::playlistview;
                                                          m.form.itemdelete_Click();
                                                      }}),
                         tunedeck::test::CaseName());
