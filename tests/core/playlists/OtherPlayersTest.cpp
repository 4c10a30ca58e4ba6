/*
 * Checks that opening, editing and saving an M3U playlist leaves alone the lines that have no row
 * in the song list. A parameter row gives the file's bytes, the rows expected, one edit and the
 * bytes expected afterwards. The fixture creates the songs, fills the real paths into the text,
 * writes the playlist, builds the tree and clicks its node; the edit then goes through the form's
 * own handlers. File and list are compared before and after the edit, and a reload confirms that
 * they agree. Three further tests cover a song that vanishes, the letter case of the songs
 * directory, and playlist extensions.
 */
#include "CommandFixture.h"
#include "dialogs/frmProperties.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

using namespace tunedeck;
using namespace tunedeck::test;

namespace {

namespace fs = std::filesystem;

const std::string kBom = "\xEF\xBB\xBF";

// PasteBefore needs a list of at least two rows, because edit() aims it at the second one. The
// other edits find their row by name or work without a target row.
enum class Edit { Nothing, Cut, Remove, MoveToTop, PasteAtEnd, PasteBefore, CopyDrop, Rename };

struct PlayerFile;
// GoogleTest finds this overload by argument-dependent lookup, so a failing case is shown by its
// name and not as a dump of the struct's bytes.
void PrintTo(const PlayerFile& file, std::ostream* os);

struct PlayerFile {
    const char* name;
    // The placeholders stay in the text until the test body runs, because the real directories are
    // known only once a fixture exists.
    std::string bytes; // "$M" the songs directory, "$U" the same in capitals, "$D" the folder above both
    std::vector<std::string> rows;
    // True when opening the file must raise the message about songs outside the directory, exactly
    // once. A missing song inside the directory does not count: kRelative names one and expects no
    // message.
    bool outside;
    Edit edit = Edit::Nothing;
    std::string song;  // the row the edit takes (for a paste, the library row copied)
    // Holds the same placeholders as bytes and is expanded just before the comparison.
    std::string after; // the file and the rows after the edit (Nothing: saved unchanged, the same file)
    std::vector<std::string> rowsAfter;
};

void PrintTo(const PlayerFile& file, std::ostream* os) {
    *os << file.name;
}

// Songs under music/: a.mp3, Jazz/b.mp3, "Jazz/My Song.mp3", Rock/c.mp3; playlists/ beside music/.
class OtherPlayers : public CommandFixture, public ::testing::WithParamInterface<PlayerFile> {
protected:
    // Runs before the test body, so the songs are on disk when open() builds the tree.
    OtherPlayers() {
        song("a.mp3");
        song("Jazz/b.mp3");
        song("Jazz/My Song.mp3");
        song("Rock/c.mp3");
        // Real files outside the songs directory: existing does not make them songs of the library.
        song("../MUSIC/a.mp3");
        // Several lines of kAttempts lead to this file, so their missing rows cannot be put down
        // to a missing file.
        song("../x.mp3");
    }

    // Replaces the placeholders in one pass; inserted text is not scanned again. Just one
    // character after the dollar sign is consumed, so "$Mx/a.mp3" becomes the songs directory
    // followed by "x/a.mp3", a sibling folder that merely shares its beginning. An unknown letter
    // keeps its dollar sign, and a dollar sign at the very end is copied as it is.
    std::string expand(const std::string& text) const {
        std::string out;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '$' && i + 1 < text.size()) {
                const char c = text[++i];
                out += c == 'M'   ? music
                       : c == 'U' ? dir.file("MUSIC")
                       : c == 'D' ? dir.str()
                                  : std::string("$") + c;
            } else {
                out += text[i];
            }
        }
        return out;
    }

    // Writes the playlist, builds the tree and opens its node as a click does.
    std::string open(const std::string& bytes, const std::string& file = "Other.m3u") {
        // The order matters: the file must exist before build() makes the tree, and the tree
        // before node() can look the playlist up by its path. The path is returned so that tests
        // can read the file back.
        const std::string path = lists + "/" + file;
        writeFile(path, bytes);
        build();
        click(node(path));
        return path;
    }

    // Performs one edit through the handlers the user interface calls. The menu handlers are
    // shared by both song lists, so the pane is focused before each of them: copying happens in
    // songview, pasting in songview2.
    void edit(Edit what, const std::string& name) {
        switch (what) {
        case Edit::Nothing:
            // Calls the save directly, so the file goes through the writing code although no row
            // has changed.
            form.saveList(form.songview2.listTag(), form.songview2);
            break;
        case Edit::Cut:
            focus(Pane::songview2);
            select(form.songview2, {name});
            form.itemcut_Click();
            break;
        case Edit::Remove:
            focus(Pane::songview2);
            select(form.songview2, {name});
            form.itemdelete_Click();
            break;
        case Edit::PasteBefore:
            focus(Pane::songview);
            select(form.songview, {name});
            form.itemcopy_Click();
            focus(Pane::songview2);
            form.songview2.clearSelection();
            // The second row is both selected and current, and the new song is expected in front
            // of it. In UrlsPasteBefore the rows My Song, a, c become My Song, b, a, c.
            form.songview2.setSelected(form.songview2.at(1), true);
            form.songview2.setCurrent(form.songview2.at(1));
            form.itempaste_Click();
            break;
        case Edit::MoveToTop: {
            focus(Pane::songview2);
            select(form.songview2, {name});
            form.songview2.setCurrent(row(form.songview2, name));
            form.songview2_OLEStartDrag();
            // This step separates a move to the top from a plain drop. CopyDrop leaves it out, and
            // its song is expected after the last row.
            form.songview2_OLEDragOver(0);
            form.songview2_OLEDragDrop(form.songview2_OLESetData(), Form1::kDropEffectMove);
            break;
        }
        case Edit::PasteAtEnd:
            focus(Pane::songview);
            select(form.songview, {name});
            form.itemcopy_Click();
            focus(Pane::songview2);
            // With no row selected the song is expected at the end of the list; PasteBefore
            // differs by selecting a target first.
            form.songview2.clearSelection();
            form.itempaste_Click();
            break;
        case Edit::CopyDrop:
            focus(Pane::songview);
            select(form.songview, {name});
            form.songview_OLEStartDrag();
            form.songview2_OLEDragDrop(form.songview_OLESetData(), Form1::kDropEffectCopy);
            break;
        case Edit::Rename: {
            focus(Pane::songview2);
            form.songview2.setCurrent(row(form.songview2, name));
            bool cancel = false;
            // The new name is given without an extension, while the expected lines end in
            // "Renamed.mp3", so the song's own extension has to survive.
            std::string text = "Renamed";
            form.songview2_AfterLabelEdit(cancel, text);
            EXPECT_FALSE(cancel);
            break;
        }
        }
    }

    // Builds the whole message, which the test compares for equality, so any change of wording in
    // the program has to be repeated here. It must also keep the phrase that outsideMessages()
    // searches for.
    std::string outsideMessage(const std::string& path) const {
        return "One or more songs in the playlist '" + path +
               "' is not located in the Music Songs Directory '" + music +
               "' and cannot be handled by Tunedeck.\r\rThe author regrets this shortfall, and will have it "
               "remedied in future versions in the near future.";
    }

    // Counts by a fixed phrase, so other message boxes do not disturb the number.
    int outsideMessages() const {
        int n = 0;
        for (const auto& box : platform.boxes)
            if (box.text.find("is not located in the Music Songs Directory") != std::string::npos)
                ++n;
        return n;
    }
};

// A playlist as another player wrote it shows a row for each line naming a song of the library, tells once
// when lines name files outside the songs directory, and after an edit holds every other line in its place,
// byte for byte; saved unchanged, it is the same file.
TEST_P(OtherPlayers, KeepsWhatItDoesNotShow) {
    const PlayerFile& c = GetParam();
    // Expanded once and kept, because the same bytes are written now and compared after loading.
    const std::string bytes = expand(c.bytes);
    const std::string path = open(bytes);

    EXPECT_EQ(names(form.songview2), c.rows);
    if (c.outside) {
        // Stops the test on a mismatch, since the next line calls back(), which is undefined on an
        // empty vector.
        ASSERT_EQ(outsideMessages(), 1);
        EXPECT_EQ(platform.boxes.back().text, outsideMessage(path));
    } else {
        EXPECT_EQ(outsideMessages(), 0);
    }
    // Read before the edit, so that a write during loading is not mistaken for the effect of the
    // edit.
    EXPECT_EQ(readFile(path), bytes) << "loading wrote the file";

    // Drops the messages from loading; the loop below then judges only those the edit raised.
    // Questions are allowed there, and any other icon fails the test.
    platform.boxes.clear();
    edit(c.edit, c.song);
    for (const auto& box : platform.boxes)
        EXPECT_EQ(box.icon, MsgIcon::Question) << box.text;
    // For Nothing the fields after and rowsAfter are left empty and ignored; the original bytes
    // and rows are expected again.
    const bool edited = c.edit != Edit::Nothing;
    EXPECT_EQ(readFile(path), expand(edited ? c.after : c.bytes));
    EXPECT_EQ(names(form.songview2), edited ? c.rowsAfter : c.rows);

    // What was written reads back as the rows shown.
    const std::vector<std::string> shown = names(form.songview2);
    platform.boxes.clear();
    // Reads the list anew from disk, so a file that does not match the rows on screen is caught
    // even if both looked right on their own.
    form.itemreload_Click();
    EXPECT_EQ(names(form.songview2), shown);
}

// An #EXTINF line belongs to the path below it and travels with it. Cutting b takes its two lines
// and leaves the pair for the missing song; moving a to the top puts its pair above b's but still
// below #EXTM3U.
const std::string kWinamp = "#EXTM3U\r\n"
                            "#EXTINF:200,Artist - B\r\n"
                            "$M/Jazz/b.mp3\r\n"
                            "#EXTINF:100,Gone\r\n"
                            "/media/usb/gone.mp3\r\n"
                            "#EXTINF:150,A\r\n"
                            "$M/a.mp3\r\n";

// The last path lies inside the songs directory but has no file, so it gives neither a row nor a
// message. Lines added by an edit are expected with the full path, even though the existing ones
// are relative.
const std::string kRelative = "# made by another player\n"
                              "../music/Jazz/My Song.mp3\n"
                              "\n"
                              "../music/Rock/c.mp3\n"
                              "../music/Jazz/gone.mp3\n";

// The escape %20 stands for the space in "My Song", and localhost is accepted as a host. As the
// last line has no line end, UrlsPaste expects one to be added before the new line, and UrlsMove
// expects one after c once it stands first.
const std::string kUrls = kBom + "file://$M/Jazz/My%20Song.mp3\r\n"
                                 "file://localhost$M/a.mp3\r\n"
                                 "file://$M/Rock/c.mp3";

// Only "$M/a.mp3" may give a row. The others fold to a place outside, as "music/../../x.mp3" does
// when read from the playlist's folder, or hide the dots as %2e, or use another letter case, a
// longer folder name or a web address. One outside line follows the song, so the cut and the
// rename also show that text after the edited line is kept.
const std::string kAttempts = "../../etc/passwd\n"
                              "music/../../x.mp3\n"
                              "../x.mp3\n"
                              "file:///etc/passwd\n"
                              "file://$M/%2e%2e/x.mp3\n"
                              "file://$M/%2E%2E/%2e%2e/etc/passwd\n"
                              "$M/../x.mp3\n"
                              "$U/a.mp3\n"
                              "$Mx/a.mp3\n"
                              "http://radio.example/stream.mp3\n"
                              "$M/a.mp3\n"
                              "$D/x.mp3\n";

// The three lines fold to a.mp3, Jazz/b.mp3 and Rock/c.mp3. Renaming c must change only the last
// part of its line and leave "Jazz/%2e%2e/" as written.
const std::string kFolded = "$M/Jazz/../a.mp3\r\n"
                            "../music/./Jazz//b.mp3\r\n"
                            "file://$M/Jazz/%2e%2e/Rock/c.mp3\r\n";

const std::vector<std::string> kAbc = {"a", "b", "c"};

// Each entry becomes a test of its own, named by the function at the end from the first field.
// GoogleTest requires those names to be unique and made of letters, digits and underscores. An
// added line takes the line end the file already uses: CR LF, LF, or a lone CR in CrOnlyPaste.
INSTANTIATE_TEST_SUITE_P(
    Files, OtherPlayers,
    ::testing::Values(
        // Extended M3U with a song on an unplugged drive.
        PlayerFile{"ExtendedUnchanged", kWinamp, {"b", "a"}, true, Edit::Nothing, "", "", {}},
        PlayerFile{"ExtendedCut",
                   kWinamp,
                   {"b", "a"},
                   true,
                   Edit::Cut,
                   "b",
                   "#EXTM3U\r\n#EXTINF:100,Gone\r\n/media/usb/gone.mp3\r\n#EXTINF:150,A\r\n$M/a.mp3\r\n",
                   {"a"}},
        PlayerFile{"ExtendedMove",
                   kWinamp,
                   {"b", "a"},
                   true,
                   Edit::MoveToTop,
                   "a",
                   "#EXTM3U\r\n#EXTINF:150,A\r\n$M/a.mp3\r\n#EXTINF:200,Artist - B\r\n$M/Jazz/b.mp3\r\n"
                   "#EXTINF:100,Gone\r\n/media/usb/gone.mp3\r\n",
                   {"a", "b"}},
        PlayerFile{"ExtendedPaste",
                   kWinamp,
                   {"b", "a"},
                   true,
                   Edit::PasteAtEnd,
                   "c",
                   kWinamp + "$M/Rock/c.mp3\r\n",
                   {"b", "a", "c"}},
        PlayerFile{"ExtendedRename",
                   kWinamp,
                   {"b", "a"},
                   true,
                   Edit::Rename,
                   "a",
                   "#EXTM3U\r\n#EXTINF:200,Artist - B\r\n$M/Jazz/b.mp3\r\n#EXTINF:100,Gone\r\n"
                   "/media/usb/gone.mp3\r\n#EXTINF:150,A\r\n$M/Renamed.mp3\r\n",
                   {"b", "Renamed"}},
        // Relative to the playlist's folder, LF, a comment, a blank line and a missing song at the end.
        PlayerFile{"RelativeUnchanged", kRelative, {"My Song", "c"}, false, Edit::Nothing, "", "", {}},
        PlayerFile{"RelativeCut",
                   kRelative,
                   {"My Song", "c"},
                   false,
                   Edit::Cut,
                   "c",
                   "# made by another player\n../music/Jazz/My Song.mp3\n\n../music/Jazz/gone.mp3\n",
                   {"My Song"}},
        PlayerFile{"RelativeRemove",
                   kRelative,
                   {"My Song", "c"},
                   false,
                   Edit::Remove,
                   "My Song",
                   "# made by another player\n\n../music/Rock/c.mp3\n../music/Jazz/gone.mp3\n",
                   {"c"}},
        PlayerFile{"RelativeMove",
                   kRelative,
                   {"My Song", "c"},
                   false,
                   Edit::MoveToTop,
                   "c",
                   "# made by another player\n../music/Rock/c.mp3\n../music/Jazz/My Song.mp3\n\n"
                   "../music/Jazz/gone.mp3\n",
                   {"c", "My Song"}},
        PlayerFile{"RelativePaste",
                   kRelative,
                   {"My Song", "c"},
                   false,
                   Edit::PasteAtEnd,
                   "a",
                   kRelative + "$M/a.mp3\n",
                   {"My Song", "c", "a"}},
        PlayerFile{"RelativeCopyDrop",
                   kRelative,
                   {"My Song", "c"},
                   false,
                   Edit::CopyDrop,
                   "b",
                   kRelative + "$M/Jazz/b.mp3\n",
                   {"My Song", "c", "b"}},
        PlayerFile{"RelativeRename",
                   kRelative,
                   {"My Song", "c"},
                   false,
                   Edit::Rename,
                   "My Song",
                   "# made by another player\n../music/Jazz/Renamed.mp3\n\n../music/Rock/c.mp3\n"
                   "../music/Jazz/gone.mp3\n",
                   {"Renamed", "c"}},
        // File URLs with escapes, a byte-order mark, CR LF and no line end after the last line.
        PlayerFile{"UrlsUnchanged", kUrls, {"My Song", "a", "c"}, false, Edit::Nothing, "", "", {}},
        PlayerFile{"UrlsMove",
                   kUrls,
                   {"My Song", "a", "c"},
                   false,
                   Edit::MoveToTop,
                   "c",
                   kBom +
                       "file://$M/Rock/c.mp3\r\nfile://$M/Jazz/My%20Song.mp3\r\nfile://localhost$M/a.mp3\r\n",
                   {"c", "My Song", "a"}},
        PlayerFile{"UrlsPaste",
                   kUrls,
                   {"My Song", "a", "c"},
                   false,
                   Edit::PasteAtEnd,
                   "b",
                   kUrls + "\r\n$M/Jazz/b.mp3\r\n",
                   {"My Song", "a", "c", "b"}},
        // A song pasted before a row gets a line of the program's own; the row keeps what stood before it.
        PlayerFile{"UrlsPasteBefore",
                   kUrls,
                   {"My Song", "a", "c"},
                   false,
                   Edit::PasteBefore,
                   "b",
                   kBom + "file://$M/Jazz/My%20Song.mp3\r\n$M/Jazz/b.mp3\r\nfile://localhost$M/"
                          "a.mp3\r\nfile://$M/Rock/c.mp3",
                   {"My Song", "b", "a", "c"}},
        PlayerFile{"UrlsRename",
                   kUrls,
                   {"My Song", "a", "c"},
                   false,
                   Edit::Rename,
                   "My Song",
                   kBom + "file://$M/Jazz/Renamed.mp3\r\nfile://localhost$M/a.mp3\r\nfile://$M/Rock/c.mp3",
                   {"Renamed", "a", "c"}},
        // CR alone ends each line, as old players wrote.
        PlayerFile{"CrOnlyPaste",
                   "$M/a.mp3\r$M/Rock/c.mp3\r",
                   {"a", "c"},
                   false,
                   Edit::PasteAtEnd,
                   "b",
                   "$M/a.mp3\r$M/Rock/c.mp3\r$M/Jazz/b.mp3\r",
                   {"a", "c", "b"}},
        // Lines that try to leave the songs directory stay outside lines, whatever is done to the rows.
        PlayerFile{"AttemptsUnchanged", kAttempts, {"a"}, true, Edit::Nothing, "", "", {}},
        PlayerFile{"AttemptsCut",
                   kAttempts,
                   {"a"},
                   true,
                   Edit::Cut,
                   "a",
                   kAttempts.substr(0, kAttempts.find("$M/a.mp3")) + "$D/x.mp3\n",
                   {}},
        PlayerFile{"AttemptsRename",
                   kAttempts,
                   {"a"},
                   true,
                   Edit::Rename,
                   "a",
                   kAttempts.substr(0, kAttempts.find("$M/a.mp3")) + "$M/Renamed.mp3\n$D/x.mp3\n",
                   {"Renamed"}},
        // "." and ".." fold as a walk of the folders would spell the path; the line keeps its spelling.
        PlayerFile{"FoldedUnchanged", kFolded, kAbc, false, Edit::Nothing, "", "", {}},
        PlayerFile{"FoldedRename",
                   kFolded,
                   kAbc,
                   false,
                   Edit::Rename,
                   "c",
                   "$M/Jazz/../a.mp3\r\n../music/./Jazz//b.mp3\r\nfile://$M/Jazz/%2e%2e/Rock/Renamed.mp3\r\n",
                   {"a", "b", "Renamed"}},
        PlayerFile{"Empty", "", {}, false, Edit::Nothing, "", "", {}},
        PlayerFile{"OnlyComments", "#EXTM3U\n#EXTINF:1,x\n\n", {}, false, Edit::Nothing, "", "", {}},
        PlayerFile{"OnlyCommentsPaste",
                   "#EXTM3U\n#EXTINF:1,x\n\n",
                   {},
                   false,
                   Edit::PasteAtEnd,
                   "a",
                   "#EXTM3U\n#EXTINF:1,x\n\n$M/a.mp3\n",
                   {"a"}}),
    [](const auto& p) { return std::string(p.param.name); });

// A row whose song vanished before a rename leaves the list, but its lines stay in the file through the
// next rewrite.
TEST_F(OtherPlayers, VanishedSongKeepsItsLines) {
    const std::string path = open(expand(kWinamp));
    // Removed only after opening, so the list still has a row for a file that is no longer there.
    fs::remove(music + "/a.mp3");
    focus(Pane::songview2);
    form.songview2.setCurrent(row(form.songview2, "a"));
    bool cancel = false;
    std::string text = "Renamed";
    form.songview2_AfterLabelEdit(cancel, text);
    // The handler has to refuse the new name, and the row for a then disappears, leaving b alone.
    EXPECT_TRUE(cancel);
    EXPECT_EQ(names(form.songview2), std::vector<std::string>{"b"});
    // Cutting b forces a rewrite at a time when a has no row. Its #EXTINF line and path must still
    // come out, next to those of the song that was missing from the start.
    edit(Edit::Cut, "b");
    EXPECT_EQ(readFile(path),
              expand("#EXTM3U\r\n#EXTINF:100,Gone\r\n/media/usb/gone.mp3\r\n#EXTINF:150,A\r\n$M/a.mp3\r\n"));
}

// The songs directory is compared exactly: the same path in other letters is another folder, whose
// files are outside lines.
TEST_F(OtherPlayers, SongsDirectoryLetterCaseCounts) {
    // The constructor created this very file, so the empty list comes from the directory
    // comparison and not from a missing song. The test relies on a file system where MUSIC and
    // music are two folders.
    const std::string path = open(expand("$U/a.mp3\r\n"));
    EXPECT_TRUE(form.songview2.empty());
    EXPECT_EQ(outsideMessages(), 1);
    form.settings.musicFilesDir = dir.file("MUSIC");
    // The fixture's copy follows the setting, so helpers that use it keep naming the directory the
    // form works with.
    music = form.settings.musicFilesDir;
    // Removes the first message, so the count of zero below speaks for the reload alone.
    platform.boxes.clear();
    form.itemreload_Click();
    EXPECT_EQ(names(form.songview2), std::vector<std::string>{"a"});
    EXPECT_EQ(outsideMessages(), 0);
    EXPECT_EQ(readFile(path), expand("$U/a.mp3\r\n"));
}

// UTF-8 playlists (".m3u8") are listed, opened and renamed as playlists, keeping their extension; so
// does a playlist whose extension is in capitals.
TEST_F(OtherPlayers, Utf8PlaylistsArePlaylists) {
    writeFile(lists + "/Party.m3u8", music + "/a.mp3\n");
    writeFile(lists + "/Mix.M3U", music + "/Rock/c.mp3\n");
    // A file with another extension in the same folder, which must not appear among the playlists.
    writeFile(lists + "/notes.txt", "");
    build();
    std::vector<std::string> texts;
    for (const auto& child : node("custom")->children())
        texts.push_back(child->text);
    // Sorted so that the check does not depend on the order of the nodes. The expected texts carry
    // no extension.
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::string>{"Mix", "Party"}));

    for (const char* file : {"Party.m3u8", "Mix.M3U"}) {
        TreeNode* n = node(lists + "/" + file);
        ASSERT_NE(n, nullptr) << file;
        click(n);
        EXPECT_EQ(form.songview2.count(), 1) << file;
        // Starts as true, so the check below passes only if the handler itself clears it.
        bool cancel = true;
        // The first letter of the file name makes the two new names, "New P" and "New M". They are
        // typed without an extension, and the files must keep .m3u8 and .M3U.
        form.playlistview_AfterLabelEdit(cancel, std::string("New ") + file[0]);
        EXPECT_FALSE(cancel);
    }
    EXPECT_TRUE(exists(lists + "/New P.m3u8"));
    EXPECT_TRUE(exists(lists + "/New M.M3U"));
    // Renaming a playlist moves the file and must leave its content alone.
    EXPECT_EQ(readFile(lists + "/New P.m3u8"), music + "/a.mp3\n");
    // Finding the node by the new path shows that the tree follows the rename as well.
    click(node(lists + "/New P.m3u8"));
    frmProperties properties = form.propertiesDialog();
    // Called by hand, as no window is shown here; the label read next must give the new name with
    // its extension.
    properties.Form_Load();
    EXPECT_EQ(properties.lblfilename, "New P.m3u8");
    click(node(lists + "/New M.M3U"));

    // The renamed playlist shown is still written back whole.
    focus(Pane::songview2);
    select(form.songview2, {"c"});
    form.itemcopy_Click();
    // Without a selected row the copy goes to the end. The same song may stand in a playlist
    // twice, so the file is expected to hold its line two times, under the new name.
    form.songview2.clearSelection();
    form.itempaste_Click();
    EXPECT_EQ(readFile(lists + "/New M.M3U"), music + "/Rock/c.mp3\n" + music + "/Rock/c.mp3\n");
}

} // namespace
