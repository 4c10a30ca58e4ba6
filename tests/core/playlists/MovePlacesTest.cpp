#include "CommandFixture.h"

#include <string>
#include <vector>

using namespace tunedeck;
using namespace tunedeck::test;

namespace {

enum class How { Drag, CutPaste };

struct Move {
    const char* name;
    std::string bytes; // "$M" stands for the songs folder
    How how;
    std::vector<std::string> selected;
    std::string current; // the row the drag begins on
    std::string target;  // the row dropped on, or pasted before; "" pastes at the end
    std::string after;
    std::vector<std::string> rowsAfter;
};

void PrintTo(const Move& move, std::ostream* os) {
    *os << move.name;
}

// Songs a, Jazz/b, Rock/c and d under music/; the playlist in playlists/, beside music/.
class MovePlaces : public CommandFixture, public ::testing::WithParamInterface<Move> {
protected:
    MovePlaces() {
        song("a.mp3");
        song("Jazz/b.mp3");
        song("Rock/c.mp3");
        song("d.mp3");
    }

    std::string expand(const std::string& text) const {
        std::string out;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '$' && i + 1 < text.size() && text[i + 1] == 'M') {
                out += music;
                ++i;
            } else {
                out += text[i];
            }
        }
        return out;
    }

    void move(const Move& m) {
        focus(Pane::songview2);
        select(form.songview2, {});
        for (const std::string& name : m.selected)
            form.songview2.setSelected(row(form.songview2, name), true);
        if (m.how == How::Drag) {
            form.songview2.setCurrent(row(form.songview2, m.current));
            form.songview2_OLEStartDrag();
            form.songview2_OLEDragOver(row(form.songview2, m.target)->position());
            form.songview2_OLEDragDrop(form.songview2_OLESetData(), Form1::kDropEffectMove);
            return;
        }
        form.itemcut_Click();
        form.songview2.clearSelection();
        if (!m.target.empty()) {
            SongRow* before = row(form.songview2, m.target);
            form.songview2.setSelected(before, true);
            form.songview2.setCurrent(before);
        }
        form.itempaste_Click();
    }
};

// A move by drag or by Cut and Paste in the same playlist takes each moved entry's own "#EXT..." lines and
// its line as written along, while header comments, #EXTENC and #PLAYLIST lines and other players' entries
// stay where they were among the entries that did not move.
TEST_P(MovePlaces, OnlyTheMovedEntriesMove) {
    const Move& m = GetParam();
    const std::string path = lists + "/Other.m3u";
    writeFile(path, expand(m.bytes));
    build();
    click(node(path));
    platform.boxes.clear();

    move(m);
    EXPECT_TRUE(platform.boxes.empty()) << platform.boxes.front().text;
    EXPECT_EQ(readFile(path), expand(m.after));
    EXPECT_EQ(names(form.songview2), m.rowsAfter);

    // The file reads back as the rows shown.
    form.itemreload_Click();
    EXPECT_EQ(names(form.songview2), m.rowsAfter);
}

// As VLC writes them: LF, an option line per entry, absolute, relative and URL lines, a stream.
const std::string kVlc = "#EXTM3U\n"
                         "#EXTINF:200,Artist - A\n"
                         "#EXTVLCOPT:start-time=5\n"
                         "$M/a.mp3\n"
                         "#EXTINF:180,B\n"
                         "../music/Jazz/b.mp3\n"
                         "#EXTINF:240,Radio\n"
                         "http://radio.example/stream\n"
                         "#EXTINF:100,C\n"
                         "file://$M/Rock/c.mp3\n";

const std::string kVlcCFirst = "#EXTM3U\n"
                               "#EXTINF:100,C\n"
                               "file://$M/Rock/c.mp3\n"
                               "#EXTINF:200,Artist - A\n"
                               "#EXTVLCOPT:start-time=5\n"
                               "$M/a.mp3\n"
                               "#EXTINF:180,B\n"
                               "../music/Jazz/b.mp3\n"
                               "#EXTINF:240,Radio\n"
                               "http://radio.example/stream\n";

// As foobar2000 writes them: CR LF, the encoding and the playlist's title, a FLAC entry among the songs.
const std::string kFoobar = "#EXTM3U\r\n"
                            "#EXTENC:UTF-8\r\n"
                            "#PLAYLIST:Evening\r\n"
                            "#EXTINF:200,A\r\n"
                            "$M/a.mp3\r\n"
                            "#EXTINF:300,Other\r\n"
                            "$M/Jazz/x.flac\r\n"
                            "#EXTINF:180,B\r\n"
                            "$M/Jazz/b.mp3\r\n"
                            "#EXTINF:100,C\r\n"
                            "$M/Rock/c.mp3\r\n";

// A plain list saved on Windows: CR LF, a comment, relative lines, a picture, Ogg and WAV entries, and a
// last line a text editor added without its end.
const std::string kPlain = "# Saved by WinPlayer\r\n"
                           "../music/a.mp3\r\n"
                           "cover.jpg\r\n"
                           "../music/Jazz/b.mp3\r\n"
                           "../music/Rock/song.ogg\r\n"
                           "../music/Rock/c.mp3\r\n"
                           "../music/d.wav\r\n"
                           "../music/d.mp3";

INSTANTIATE_TEST_SUITE_P(
    Playlists, MovePlaces,
    ::testing::Values(
        Move{"VlcDragUp", kVlc, How::Drag, {"c"}, "c", "a", kVlcCFirst, {"c", "a", "b"}},
        Move{"VlcCutPasteBefore", kVlc, How::CutPaste, {"c"}, "", "a", kVlcCFirst, {"c", "a", "b"}},
        Move{"VlcCutPasteAtEnd",
             kVlc,
             How::CutPaste,
             {"b"},
             "",
             "",
             "#EXTM3U\n#EXTINF:200,Artist - A\n#EXTVLCOPT:start-time=5\n$M/a.mp3\n#EXTINF:240,Radio\n"
             "http://radio.example/stream\n#EXTINF:100,C\nfile://$M/Rock/c.mp3\n#EXTINF:180,B\n"
             "../music/Jazz/b.mp3\n",
             {"a", "c", "b"}},
        Move{"FoobarDragDown",
             kFoobar,
             How::Drag,
             {"a"},
             "a",
             "c",
             "#EXTM3U\r\n#EXTENC:UTF-8\r\n#PLAYLIST:Evening\r\n#EXTINF:300,Other\r\n$M/Jazz/x.flac\r\n"
             "#EXTINF:180,B\r\n$M/Jazz/b.mp3\r\n#EXTINF:100,C\r\n$M/Rock/c.mp3\r\n#EXTINF:200,A\r\n"
             "$M/a.mp3\r\n",
             {"b", "c", "a"}},
        Move{"FoobarDragUp",
             kFoobar,
             How::Drag,
             {"c"},
             "c",
             "a",
             "#EXTM3U\r\n#EXTENC:UTF-8\r\n#PLAYLIST:Evening\r\n#EXTINF:100,C\r\n$M/Rock/c.mp3\r\n"
             "#EXTINF:200,A\r\n$M/a.mp3\r\n#EXTINF:300,Other\r\n$M/Jazz/x.flac\r\n#EXTINF:180,B\r\n"
             "$M/Jazz/b.mp3\r\n",
             {"c", "a", "b"}},
        Move{"FoobarCutPasteBefore",
             kFoobar,
             How::CutPaste,
             {"a"},
             "",
             "c",
             "#EXTM3U\r\n#EXTENC:UTF-8\r\n#PLAYLIST:Evening\r\n#EXTINF:300,Other\r\n$M/Jazz/x.flac\r\n"
             "#EXTINF:180,B\r\n$M/Jazz/b.mp3\r\n#EXTINF:200,A\r\n$M/a.mp3\r\n#EXTINF:100,C\r\n"
             "$M/Rock/c.mp3\r\n",
             {"b", "a", "c"}},
        Move{
            "PlainCutPasteBefore",
            kPlain,
            How::CutPaste,
            {"d"},
            "",
            "b",
            "# Saved by WinPlayer\r\n../music/a.mp3\r\ncover.jpg\r\n../music/d.mp3\r\n../music/Jazz/b.mp3\r\n"
            "../music/Rock/song.ogg\r\n../music/Rock/c.mp3\r\n../music/d.wav\r\n",
            {"a", "d", "b", "c"}},
        // The last entry cut and pasted back at the end: the same bytes, no line end added after it.
        Move{"PlainCutPasteAtEnd", kPlain, How::CutPaste, {"d"}, "", "", kPlain, {"a", "b", "c", "d"}},
        Move{"PlainDragTwoDown",
             kPlain,
             How::Drag,
             {"a", "c"},
             "a",
             "d",
             "# Saved by WinPlayer\r\ncover.jpg\r\n../music/Jazz/b.mp3\r\n../music/Rock/song.ogg\r\n"
             "../music/d.wav\r\n../music/d.mp3\r\n../music/a.mp3\r\n../music/Rock/c.mp3\r\n",
             {"b", "d", "a", "c"}},
        Move{
            "PlainDragTwoUp",
            kPlain,
            How::Drag,
            {"b", "d"},
            "b",
            "a",
            "# Saved by WinPlayer\r\n../music/Jazz/b.mp3\r\n../music/d.mp3\r\n../music/a.mp3\r\ncover.jpg\r\n"
            "../music/Rock/song.ogg\r\n../music/Rock/c.mp3\r\n../music/d.wav\r\n",
            {"b", "d", "a", "c"}}),
    [](const auto& p) { return std::string(p.param.name); });

// Songs cut from one playlist and pasted into another get the program's own lines there: a relative line
// or an "#EXTINF" of the first file would mean nothing in the second.
TEST_F(MovePlaces, PasteIntoAnotherPlaylistWritesItsOwnLines) {
    const std::string from = lists + "/Other.m3u";
    const std::string to = playlist("Second", {"a.mp3"});
    writeFile(from, expand(kVlc));
    build();
    click(node(from));
    focus(Pane::songview2);
    select(form.songview2, {"b"});
    form.itemcut_Click();

    click(node(to));
    focus(Pane::songview2);
    form.songview2.clearSelection();
    form.itempaste_Click();
    EXPECT_EQ(readFile(to), music + "/a.mp3\r\n" + music + "/Jazz/b.mp3\r\n");
}

} // namespace
