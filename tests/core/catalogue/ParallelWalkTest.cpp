#include "LibraryFixture.h"

#include <sstream>
#include <unistd.h>

using namespace tunedeck;
using namespace tunedeck::test;
using tunedeck::sample::Mp3Tag;

namespace {

// A library of a few thousand songs in folders to four levels and deeper, with names that order by
// number, case and accent, songs with and without tags, a link to a folder listed elsewhere and a loop.
class ParallelWalk : public LibraryFixture, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        const char* adjectives[] = {"Blue", "blue", "Gr\xc3\xbcn", "gruen", "Red 2", "Red 10"};
        int n = 0;
        for (int c = 0; c < 3; ++c)
            for (int a = 0; a < 4; ++a)
                for (int b = 0; b < 5; ++b) {
                    const std::string folder = "Cat " + std::to_string(c * 7) + "/" + adjectives[a] + "/" +
                                               (b == 4 ? "Album/Disc 1/Extra" : "Album " + std::to_string(b));
                    for (int s = 0; s < 50; ++s, ++n) {
                        Mp3Tag tag;
                        tag.artist = "Artist " + std::to_string(n % 13);
                        tag.album = n % 5 == 0 ? "" : "Album " + std::to_string(n % 7);
                        tag.genre = n % 60;
                        const std::string name = std::string(s % 3 == 0 ? "Track " : "track ") +
                                                 std::to_string(s) +
                                                 (s % 4 == 0 ? " (\xc3\xa9"
                                                               "dit)"
                                                             : "");
                        song(folder + "/" + name + (s % 7 == 0 ? ".MP3" : ".mp3"), 2000 + 37 * n,
                             n % 3 == 0 ? nullptr : &tag);
                    }
                }
        song("top.mp3");
        const std::string music = form.settings.musicFilesDir;
        ASSERT_EQ(::symlink((music + "/Cat 7/Blue").c_str(), (music + "/Alias").c_str()), 0);
        ASSERT_EQ(::symlink("../..", (music + "/Cat 0/Blue/Loop").c_str()), 0);
        form.settings.useTag = GetParam();
    }

    // Every row of a list, each column, its key, tag and ending, in order.
    static std::string rowsOf(const ListView& list) {
        std::ostringstream out;
        for (const SongRow* row : list.rows()) {
            out << row->text << '|' << row->ending << '|' << row->key() << '|' << row->tag << '|'
                << row->icon;
            for (int c = 1; c < static_cast<int>(list.columns().size()); ++c)
                out << '|' << row->subItem(c);
            out << '\n';
        }
        return out.str();
    }

    static void nodesOf(const TreeNode& node, std::ostringstream& out, int depth) {
        out << depth << '|' << node.key() << '|' << node.text << '|' << node.tag << '|' << node.image << '\n';
        for (const auto& child : node.children())
            nodesOf(*child, out, depth + 1);
    }

    std::string tree() const {
        std::ostringstream out;
        for (const auto& top : form.playlistview.topLevel())
            nodesOf(*top, out, 0);
        return out.str();
    }

    // The library, the tree and a folder node's rows, walked on `threads` threads.
    std::string walk(int threads) {
        form.catalogue.walkThreads = threads;
        form.itemrefresh_Click();
        std::string all = rowsOf(form.songview) + tree();
        for (const auto& node : form.playlistview.find("Level1")->children()) {
            form.playlistview_NodeClick(node.get());
            all += node->text + ":\n" + rowsOf(form.songview2);
        }
        // The failed rows too, reported in the same order.
        for (const std::string& text : platform.texts())
            all += text + '\n';
        platform.boxes.clear();
        return all;
    }
};

} // namespace

// Folders listed ahead by several threads give the very rows, columns, keys, nodes, order and failure
// boxes (five folder levels, with folder names preferred) of the walk that lists each folder as it reaches
// it.
TEST_P(ParallelWalk, GivesTheRowsOfTheSingleWalk) {
    const std::string single = walk(1);
    // Alias and Cat 7/Blue are one folder, listed once; the loop leads back into the songs folder.
    EXPECT_EQ(form.songview.count(), 3001);
    EXPECT_EQ(walk(4), single);
    EXPECT_EQ(walk(2), single);
}

INSTANTIATE_TEST_SUITE_P(TagsOrFolderNames, ParallelWalk, ::testing::Bool());
