#include "CommandFixture.h"

#include <filesystem>
#include <functional>
#include <map>
#include <unistd.h>

using namespace tunedeck;
using namespace tunedeck::test;

namespace {

namespace fs = std::filesystem;

// A library of songs A..G (and Rock/R, so there is a folder node), four playlists, two of them names
// that differ only in letter case, and a working folder of its own so a write to a relative name shows.
class EditTarget : public CommandFixture {
protected:
    std::string work = dir.file("work");
    fs::path oldWorkingDir = fs::current_path();

    void SetUp() override {
        for (const char* s : {"A", "B", "C", "D", "E", "F", "G"})
            song(std::string(s) + ".mp3");
        song("Rock/R.mp3");
        playlist("Alpha", {"A.mp3", "B.mp3", "C.mp3"});
        playlist("Beta", {"E.mp3", "F.mp3", "G.mp3"});
        writeFile(lists + "/Mix.M3U", music + "/A.mp3\r\n" + music + "/E.mp3\r\n" + music + "/G.mp3\r\n");
        playlist("Mix", {"B.mp3", "F.mp3"});
        build();
        fs::create_directories(work);
        fs::current_path(work);
    }
    void TearDown() override { fs::current_path(oldWorkingDir); }

    // Every playlist file's bytes, by name.
    std::map<std::string, std::string> playlists() const {
        std::map<std::string, std::string> out;
        for (const auto& entry : fs::directory_iterator(lists))
            out[entry.path().filename().string()] = readFile(entry.path().string());
        return out;
    }

    // A node as the cases name it: a playlist by its file name, a folder by its category path, or a fixed
    // node by its key.
    TreeNode* named(const std::string& name) {
        if (name.front() == '/')
            return folderNode(name);
        return node(name.find('.') != std::string::npos ? lists + "/" + name : name);
    }

    SongRow* row2(int position) {
        return form.songview2.count() >= position ? form.songview2.at(position - 1) : nullptr;
    }

    // Row `position` of songview2 alone selected and current, when there is one.
    void pick(int position) {
        form.songview2.clearSelection();
        if (SongRow* r = row2(position)) {
            form.songview2.setSelected(r, true);
            form.songview2.setCurrent(r);
        }
    }

    // Song D, copied from songview into the song clipboard.
    void copyD() {
        focus(Pane::songview);
        select(form.songview, {"D"});
        form.itemcopy_Click();
    }

public:
    enum class Edit { Cut, PasteFromTree, PasteBeforeRow, CopyDrop, MoveDrop, Rename, Remove };

    void edit(Edit e) {
        switch (e) {
        case Edit::Cut:
            pick(2);
            focus(Pane::songview2);
            form.itemcut_Click();
            break;
        case Edit::PasteFromTree:
            copyD();
            form.songview2.clearSelection();
            focus(Pane::playlistview);
            form.itempaste_Click();
            break;
        case Edit::PasteBeforeRow:
            copyD();
            pick(2);
            focus(Pane::songview2);
            form.itempaste_Click();
            break;
        case Edit::CopyDrop:
            select(form.songview, {"D"});
            form.songview_OLEStartDrag();
            form.songview2_OLEDragOver(0);
            form.songview2_OLEDragDrop(form.songview_OLESetData(), Form1::kDropEffectCopy);
            break;
        case Edit::MoveDrop:
            pick(3);
            form.songview2_OLEStartDrag();
            form.songview2_OLEDragOver(0);
            form.songview2_OLEDragDrop(form.songview2_OLESetData(), Form1::kDropEffectMove);
            break;
        case Edit::Rename:
            pick(2);
            focus(Pane::songview2);
            if (SongRow* r = row2(2)) {
                bool cancel = false;
                std::string name = r->text + "x";
                form.songview2_AfterLabelEdit(cancel, name);
            }
            break;
        case Edit::Remove:
            pick(2);
            focus(Pane::songview2);
            form.itemdelete_Click();
            break;
        }
    }
};

// An edit of songview2, and what it makes of the shown playlist's rows: digits stand for the old
// rows, D for song D, R for row 2 renamed to its name with an "x".
struct Command {
    const char* what;
    EditTarget::Edit edit;
    const char* result;
};

struct Situation {
    const char* what;
    const char* clicked; // the node clicked first (see EditTarget::named)
    const char* moveTo;  // the node the keyboard then selects ("" for none)
    bool rested;         // the selection rested there, so it opened as a click does
    const char* written; // the file the edit must write; "" for none
};

struct Case {
    Command command;
    Situation situation;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.command.what << " / " << c.situation.what;
}

class EditTargets : public EditTarget, public ::testing::WithParamInterface<Case> {
protected:
    void run(const Case& c);
};

using Edit = EditTarget::Edit;
const Command kCommands[] = {
    {"Cut", Edit::Cut, "13"},
    {"Paste from the tree", Edit::PasteFromTree, "123D"},
    {"Paste before a row", Edit::PasteBeforeRow, "1D23"},
    {"copy drop", Edit::CopyDrop, "123D"},
    {"move drop", Edit::MoveDrop, "312"},
    {"rename in songview2", Edit::Rename, "1R3"},
    {"Remove", Edit::Remove, "13"},
};

const Situation kSituations[] = {
    {"Alpha clicked", "Alpha.m3u", "", false, "Alpha.m3u"},
    {"keyboard from Alpha onto Beta", "Alpha.m3u", "Beta.m3u", false, "Alpha.m3u"},
    {"keyboard from Alpha onto Beta, rested", "Alpha.m3u", "Beta.m3u", true, "Beta.m3u"},
    {"keyboard from Alpha onto the Categories heading", "Alpha.m3u", "Level1", false, "Alpha.m3u"},
    {"keyboard from Alpha onto Personal Playlists", "Alpha.m3u", "custom", false, "Alpha.m3u"},
    {"keyboard from Alpha onto the Rock folder", "Alpha.m3u", "/Rock", false, "Alpha.m3u"},
    {"Mix.M3U clicked", "Mix.M3U", "", false, "Mix.M3U"},
    {"keyboard from Mix.M3U onto Mix.m3u", "Mix.M3U", "Mix.m3u", false, "Mix.M3U"},
    {"keyboard from Mix.m3u onto Mix.M3U, rested", "Mix.m3u", "Mix.M3U", true, "Mix.M3U"},
    {"the Categories heading clicked", "Level1", "", false, ""},
    {"the Rock folder clicked", "/Rock", "", false, ""},
    {"keyboard from Alpha onto the Categories heading, rested", "Alpha.m3u", "Level1", true, ""},
    {"keyboard from Alpha onto the Rock folder, rested", "Alpha.m3u", "/Rock", true, ""},
};

} // namespace

void EditTargets::run(const Case& c) {
    const Situation& s = c.situation;
    TreeNode* first = named(s.clicked);
    ASSERT_NE(first, nullptr) << s.clicked;
    click(first);
    if (*s.moveTo) {
        TreeNode* to = named(s.moveTo);
        ASSERT_NE(to, nullptr) << s.moveTo;
        // What the keyboard does to the core at once: the selection moves, nothing opens.
        form.playlistview.select(to);
        if (s.rested)
            form.playlistview_NodeClick(to);
    }
    edit(c.command.edit);
}

// Every edit of songview2 writes the playlist songview2 shows, under its own name, and no other file:
// not the node the keyboard moved to, not a name made from a node's text, nothing for a heading (a song
// rename, besides, renames the song in the other playlists that name it).
TEST_P(EditTargets, WriteTheShownPlaylistOnly) {
    const Case& c = GetParam();
    const std::map<std::string, std::string> before = playlists();
    // The rows the target file held, as songview2 will show them once it is opened.
    std::vector<std::string> targetRows;
    if (*c.situation.written)
        for (const std::string& line : lines(lists + "/" + c.situation.written))
            targetRows.push_back(fs::path(line).stem().string());

    run(c);

    // A song rename also rewrites every other playlist that names the song; nothing else changes them.
    auto untouched = [&](std::string bytes) {
        if (c.command.edit != Edit::Rename || targetRows.size() < 2)
            return bytes;
        const std::string from = music + "/" + targetRows[1] + ".mp3\r\n";
        const std::string to = music + "/" + targetRows[1] + "x.mp3\r\n";
        for (std::size_t at = bytes.find(from); at != std::string::npos;
             at = bytes.find(from, at + to.size()))
            bytes.replace(at, from.size(), to);
        return bytes;
    };
    std::map<std::string, std::string> after = playlists();
    for (const auto& [name, bytes] : before) {
        ASSERT_TRUE(after.count(name)) << name;
        if (name == c.situation.written)
            continue;
        EXPECT_EQ(after[name], untouched(bytes)) << name << " changed";
    }
    EXPECT_EQ(after.size(), before.size()) << "a playlist file was made";
    EXPECT_TRUE(fs::is_empty(work)) << "a file was written into the working folder";
    for (const char* stray : {"Level1", "custom", "group"})
        EXPECT_FALSE(exists(dir.file(stray))) << stray;

    if (!*c.situation.written)
        return;
    std::string expected;
    for (const char* p = c.command.result; *p; ++p) {
        std::string name;
        if (*p == 'D')
            name = "D";
        else if (*p == 'R')
            name = targetRows[1] + "x";
        else
            name = targetRows[static_cast<std::size_t>(*p - '1')];
        expected += music + "/" + name + ".mp3\r\n";
    }
    EXPECT_EQ(after[c.situation.written], expected);
    EXPECT_EQ(form.songview2.listTag(), lists + "/" + c.situation.written);
    const std::string panel = form.StatusBar1.panelText(2);
    EXPECT_NE(panel.find(" in '" + fs::path(c.situation.written).stem().string() + "' ("), std::string::npos)
        << panel;
}

std::vector<Case> allCases() {
    std::vector<Case> out;
    for (const Command& command : kCommands)
        for (const Situation& situation : kSituations)
            out.push_back({command, situation});
    return out;
}

INSTANTIATE_TEST_SUITE_P(CommandsAndSituations, EditTargets, ::testing::ValuesIn(allCases()),
                         [](const auto& param) {
                             std::string name =
                                 std::string(param.param.command.what) + "_" + param.param.situation.what;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });
