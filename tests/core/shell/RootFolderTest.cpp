#include "LibraryFixture.h"
#include "dialogs/frmProperties.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace tunedeck;
using namespace tunedeck::test;

namespace {

// Songs in a real temporary tree while the songs folder is the root, kept as "". A folder node then has
// the folder's absolute path as its category, as a scan of the root gives it; the root itself is never
// scanned here, which would walk the whole machine.
class RootFolder : public LibraryFixture {
protected:
    RootFolder() {
        song("Jazz/a.mp3");
        song("Jazz/Quartet/b.mp3");
        form.settings.musicFilesDir = "";
        jazz = form.playlistview.add(nullptr, "", "Jazz", 5);
        jazz->tag = dir.file("music/Jazz");
    }

    TreeNode* jazz = nullptr;
};

} // namespace

// A folder below the root lists its songs, and every row names its own file by a plain absolute path.
TEST_F(RootFolder, RowsNameTheirRealFiles) {
    form.playlistview_NodeClick(jazz);
    ASSERT_EQ(form.songview2.count(), 2);
    for (const SongRow* row : form.songview2.rows()) {
        const std::string file = form.songFileName(*row);
        EXPECT_EQ(file, dir.file("music/" + std::string(row->tag == jazz->tag ? "Jazz/" : "Jazz/Quartet/") +
                                 row->fileName()));
        EXPECT_TRUE(Form1::fileExists(file)) << file;
    }
    EXPECT_TRUE(platform.boxes.empty());
}

// A playlist of absolute paths lies inside the root: it loads whole, and saving it writes the same lines.
TEST_F(RootFolder, PlaylistsKeepTheirPaths) {
    const std::string lines =
        dir.file("music/Jazz/Quartet/b.mp3") + "\r\n" + dir.file("music/Jazz/a.mp3") + "\r\n";
    const std::string path = form.settings.playlistDir + "/Mix.m3u";
    writeFile(path, lines);
    form.loadPlaylist(path);
    EXPECT_EQ(texts(form.songview2), (std::vector<std::string>{"b", "a"}));
    EXPECT_TRUE(platform.boxes.empty());

    ASSERT_TRUE(form.saveList(form.settings.playlistDir + "/Copy.m3u", form.songview2));
    EXPECT_EQ(readFile(form.settings.playlistDir + "/Copy.m3u"), lines);
}

// The properties of a playlist in the root show the root as "/", not as an empty path.
TEST_F(RootFolder, PropertiesShowTheRoot) {
    form.settings.playlistDir = "";
    TreeNode* mix = form.playlistview.add(nullptr, "/Mix.m3u", "Mix", 5);
    mix->tag = "custom";
    form.playlistview.select(mix);
    form.focusControl = Pane::playlistview;
    frmProperties playlist = form.propertiesDialog();
    playlist.Form_Load();
    EXPECT_EQ(playlist.txtPath, "/");
}

// A walk from the root passes over the kernel's views: /proc/N/cwd would list the library again under a
// process number.
TEST_F(RootFolder, KernelViewsAreNotWalked) {
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(dir.file("music/Jazz"));
    TreeNode* proc = form.playlistview.add(nullptr, "", "proc", 5);
    proc->tag = "/proc";
    form.playlistview_NodeClick(proc);
    std::filesystem::current_path(before);
    EXPECT_EQ(form.songview2.count(), 0);
}
