#include "CommandFixture.h"

#include "editing/FileTransfer.h"

#include <filesystem>
#include <string>
#include <vector>

using namespace tunedeck;
using namespace tunedeck::test;

namespace {

namespace fs = std::filesystem;

// A library whose songs the walk reaches in every way it does: plain, under a folder linked from outside,
// as a link to a file outside; beside it what the walk passes over: a hidden folder, a hidden file, names
// with a line break.
class DropAsWalked : public CommandFixture {
protected:
    DropAsWalked() {
        song("a.mp3");
        song("Jazz/b.mp3");
        song("../elsewhere/Live/c.mp3");
        song("../elsewhere/d.mp3");
        fs::create_symlink(dir.file("elsewhere/Live"), music + "/Live");
        fs::create_symlink(dir.file("elsewhere/d.mp3"), music + "/d.mp3");
        for (const char* hidden : {".cache/e.mp3", ".f.mp3", "two\nlines.mp3", "cr\r/g.mp3"})
            LibraryFixture::song(hidden, 4180);
        path = playlist("Mix", {});
        build();
        click(node(path));
        platform.boxes.clear();
    }

    void drop(const std::vector<std::string>& files) {
        focus(Pane::songview2);
        form.songview2_FileDrop(editing::parseUriList(editing::uriList(files)));
    }

    std::string path;
};

// Every song the list shows, dropped by its path from a file manager, goes into the playlist: none is
// refused as not inside the songs folder, a song under a linked folder included.
TEST_F(DropAsWalked, EverySongTheListShowsIsTaken) {
    std::vector<std::string> files;
    for (const SongRow* row : form.songview.rows())
        files.push_back(form.songFileName(*row));
    ASSERT_EQ(files.size(), 4u);
    drop(files);
    EXPECT_TRUE(platform.boxes.empty()) << platform.boxes.front().text;
    EXPECT_EQ(lines(path), files);
    EXPECT_EQ(form.songview2.count(), 4);
}

// A file the walk passes over (hidden, or named with a line break or another control character) is refused
// with the drop's notice, and no playlist line breaks in two.
TEST_F(DropAsWalked, WhatTheWalkPassesOverIsRefused) {
    // Made after the walk: other control characters stand for names no playlist line should hold either.
    LibraryFixture::song("Jazz/tab\there.mp3", 4180);
    LibraryFixture::song("bell\a.mp3", 4180);
    const std::vector<std::string> refused = {music + "/.cache/e.mp3",   music + "/.f.mp3",
                                              music + "/two\nlines.mp3", music + "/Jazz/tab\there.mp3",
                                              music + "/bell\a.mp3",     music + "/cr\r/g.mp3"};
    drop({refused[0], refused[1], refused[2], music + "/a.mp3", refused[3], refused[4], refused[5]});
    EXPECT_EQ(readFile(path), music + "/a.mp3\r\n");
    EXPECT_EQ(platform.texts(),
              std::vector<std::string>{
                  "6 file(s) were not added: they are not MP3 files inside the songs folder '" + music +
                  "'.\r\rOnly songs of the songs folder can go into a playlist. You can change the songs "
                  "folder from the options window from the view menu."});
}

} // namespace
