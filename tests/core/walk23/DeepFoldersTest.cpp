#include "CommandFixture.h"

#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace tunedeck;
using namespace tunedeck::test;
using tunedeck::sample::Mp3Tag;

namespace {

constexpr int kDepth = 25;
const std::string kLongSong = "Long " + std::string(90, 'y') + ".mp3";
const std::string kLongLink = "Level 21 link " + std::string(186, 'z');

// Folders of 200-byte names 25 deep, made from each parent's handle (their whole paths are far past
// PATH_MAX), with songs on the way down and at the bottom, and a second branch beside them.
class DeepFolders : public CommandFixture, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        song("Top.mp3");
        song("Deep/Near.mp3");
        song("Zed/Last.mp3");
        for (const char* branch : {"Deep", "Other"}) {
            std::filesystem::create_directories(music + "/" + branch);
            int fd = ::open((music + "/" + branch).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            std::size_t length = music.size() + 1 + std::strlen(branch);
            for (int level = 1; level <= kDepth; ++level) {
                const std::string name = "Level " + std::to_string(level) + " " + std::string(190, 'x');
                ASSERT_EQ(::mkdirat(fd, name.c_str(), 0755), 0);
                const int sub = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                ::close(fd);
                ASSERT_GE(sub, 0);
                fd = sub;
                length += 1 + name.size();
                if (level == 3 || level == 19 || level == 21 || level == kDepth)
                    for (int s = 0; s < 3; ++s)
                        placeSong(fd, "Song " + std::to_string(level) + "-" + std::to_string(s) + ".mp3", s);
                // Its folder's path is short enough, the song's own is not; a link there leads to a folder
                // the walk reaches later by a short path.
                if (level == 20) {
                    placeSong(fd, kLongSong, 0);
                    if (std::string(branch) == "Deep") {
                        ASSERT_EQ(::symlinkat((music + "/Zed").c_str(), fd, kLongLink.c_str()), 0);
                    }
                }
            }
            ::close(fd);
            ASSERT_GT(length, static_cast<std::size_t>(PATH_MAX));
        }
        form.settings.useTag = GetParam();
    }

    // A real song made where a short path reaches, then moved into the folder by its handle.
    void placeSong(int folder, const std::string& name, int n) {
        Mp3Tag tag;
        tag.artist = "Artist " + std::to_string(n);
        tag.album = "Album " + std::to_string(n);
        tag.genre = 17;
        const std::string made = LibraryFixture::song("made.mp3", 3000 + 100 * n, n == 1 ? nullptr : &tag);
        ASSERT_EQ(::renameat(AT_FDCWD, made.c_str(), folder, name.c_str()), 0);
    }

    // Every row of the song list, each column, its key and tag, in order, then the folder nodes.
    std::string walk(int threads) {
        form.catalogue.walkThreads = threads;
        form.itemrefresh_Click();
        std::ostringstream out;
        for (const SongRow* row : form.songview.rows()) {
            out << row->text << '|' << row->key() << '|' << row->tag;
            for (const std::string& column : columns(form.songview, *row))
                out << '|' << column;
            out << '\n';
        }
        for (const char* level : {"Level1", "Level2", "Level3"})
            for (const auto& child : node(level)->children())
                out << level << '|' << child->text << '|' << child->tag << '\n';
        for (const std::string& text : platform.texts())
            out << text << '\n';
        platform.boxes.clear();
        return out.str();
    }
};

} // namespace

// The walk that lists folders ahead on several threads leaves out the folders past PATH_MAX as the walk
// on one thread does: the same rows, columns, keys and nodes, and the same one message naming them.
TEST_P(DeepFolders, LeaveOutTheSameFoldersPastPathMax) {
    build();
    platform.boxes.clear();
    const std::string single = walk(1);
    EXPECT_EQ(walk(4), single);
    EXPECT_EQ(walk(2), single);
}

// The rows stop where the paths would pass PATH_MAX (the twentieth level's song and link and the
// twenty-first level are too deep), and one box names each in walk order; the folder the link leads to is
// listed by its own short path.
TEST_P(DeepFolders, NameTheFoldersLeftOutInOneBox) {
    form.catalogue.walkThreads = 4;
    build();
    // Top, Near, Last, and three songs at levels 3 and 19 of each branch.
    EXPECT_EQ(form.songview.count(), 3 + 2 * 2 * 3);
    std::string twenty;
    for (int level = 1; level <= 20; ++level)
        twenty += "/Level " + std::to_string(level) + " " + std::string(190, 'x');
    const std::string levels = twenty + "/Level 21 " + std::string(190, 'x');
    ASSERT_LT(music.size() + 5 + twenty.size(), static_cast<std::size_t>(PATH_MAX));
    ASSERT_GE(music.size() + 5 + twenty.size() + 1 + kLongSong.size(), static_cast<std::size_t>(PATH_MAX));
    ASSERT_GE(music.size() + 5 + levels.size(), static_cast<std::size_t>(PATH_MAX));
    ASSERT_EQ(platform.boxes.size(), 1u);
    // Each path on a line of its own, its first 40 bytes and last 60 around an ellipsis.
    const auto line = [](const std::string& path) {
        return "\r" + path.substr(0, 40) + "\xE2\x80\xA6" + path.substr(path.size() - 60);
    };
    EXPECT_EQ(platform.boxes[0].text,
              "5 folder(s) or song(s) were left out of the song list: their paths are longer than the system "
              "can open (4095 bytes), so no player could play them from a playlist.\r" +
                  line(music + "/Deep" + twenty + "/" + kLongSong) +
                  line(music + "/Deep" + twenty + "/" + kLongLink) + line(music + "/Deep" + levels) +
                  line(music + "/Other" + twenty + "/" + kLongSong) + line(music + "/Other" + levels) +
                  "\r\rMove them into a folder nearer the songs folder or give them shorter names, then "
                  "Refresh.");
    EXPECT_EQ(platform.boxes[0].icon, MsgIcon::Exclamation);
}

// The walk itself, without the following of folders after it: the threads and the single walk make the
// same rows and leave out the same paths, in the same order.
TEST_P(DeepFolders, WalksMakeTheSameRowsAndLeaveOutTheSamePaths) {
    const auto walked = [&](int threads) {
        form.catalogue.walkThreads = threads;
        form.songview.clear();
        ScanHooks hooks;
        std::string out;
        hooks.rowFormat = [&] { return form.rowFormat(); };
        hooks.nameKey = [&](const std::string& name) { return platform.collationKey(name); };
        hooks.pathTooLong = [&](const std::string& path) { out += "left out " + path + "\n"; };
        hooks.rowFailed = [&](const errors::SongNotRead& song) { out += "failed " + song.path + "\n"; };
        TreeView tree;
        for (const char* level : {"Level1", "Level2", "Level3"})
            tree.add(nullptr, level, "", 0);
        int counted = 0;
        form.catalogue.scanFolder("", 0, form.songview, tree, {RowOptions::library(), true}, counted, hooks);
        for (const SongRow* row : form.songview.rows()) {
            out += row->key() + '|' + std::string(row->tag.view());
            for (const std::string& column : columns(form.songview, *row))
                out += '|' + column;
            out += '\n';
        }
        return out + std::to_string(counted) + " counted, " + std::to_string(tree.count()) + " nodes\n";
    };
    const std::string single = walked(1);
    EXPECT_EQ(form.songview.count(), 3 + 2 * 2 * 3);
    EXPECT_EQ(walked(4), single);
    EXPECT_EQ(walked(2), single);
}

INSTANTIATE_TEST_SUITE_P(TagsOrFolderNames, DeepFolders, ::testing::Bool());
