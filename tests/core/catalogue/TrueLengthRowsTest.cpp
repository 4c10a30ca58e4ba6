// Rows of songs made by the real encoder: their Length and the status panels' totals come from the songs'
// own frames, in the walk with either tag choice, in rows made one by one and in playlists.

#include "../metadata/Mp3Tools.h"
#include "LibraryFixture.h"
#include "catalogue/SongRows.h"
#include "metadata/Bitrate.h"
#include "util/Duration.h"

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

using namespace tunedeck;
using namespace tunedeck::test;

namespace {

// Where a row's length must come from.
enum class Expect {
    Decoder,  // what mpg123 plays, which the Xing/Info header gives
    Estimate, // a VBR file without a VBR header: probeAudio's reckoning from its first frame
    BitRate,  // no frame at all: the size at the Options bit rate
};

struct SongCase {
    const char* name;
    std::vector<std::string> lame; // empty: bytes that hold no frame
    Expect expect;
};

const SongCase kSongs[] = {
    {"cbr", {"-b", "128", "--id3v2-only", "--ta", "Cbr Artist"}, Expect::Decoder},
    {"vbr", {"-V", "2", "--add-id3v2", "--ta", "Vbr Artist"}, Expect::Decoder},
    {"mono", {"-V", "6", "-m", "m"}, Expect::Decoder},
    {"noxing", {"-V", "2", "-t", "--id3v2-only", "--ta", "Raw Artist"}, Expect::Estimate},
    {"junk", {}, Expect::BitRate},
};

class TrueLengthRows : public LibraryFixture {
protected:
    // Encodes `seconds` of changing sound with lame into the songs folder; the file's path.
    std::string encode(const std::string& relative, const std::vector<std::string>& options, double seconds) {
        const std::string path = form.settings.musicFilesDir + "/" + relative;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        const std::string wav = dir.file("in" + std::to_string(wavs++) + ".wav");
        mp3::writeWav(wav, seconds, 44100, 2);
        std::vector<std::string> args{"lame", "--quiet", "--nohist"};
        args.insert(args.end(), options.begin(), options.end());
        args.push_back(wav);
        args.push_back(path);
        mp3::runOk(args);
        return path;
    }

    // The library of kSongs under Album/; each file's path by name.
    std::map<std::string, std::string> makeLibrary() {
        std::map<std::string, std::string> paths;
        double seconds = 17.3;
        for (const SongCase& c : kSongs) {
            const std::string relative = std::string("Album/") + c.name + ".mp3";
            if (c.lame.empty()) {
                // A download that is a web page: text, and FF bytes that begin no frame.
                std::string page;
                while (page.size() < 300000)
                    page += "<html>not a song\xFF\x01\x02</html>\n";
                paths[c.name] = form.settings.musicFilesDir + "/" + relative;
                std::filesystem::create_directories(std::filesystem::path(paths[c.name]).parent_path());
                writeFile(paths[c.name], page);
            } else {
                paths[c.name] = encode(relative, c.lame, seconds);
            }
            seconds += 6.1;
        }
        return paths;
    }

    // The whole seconds a row of `c` must show.
    long long expected(const SongCase& c, const std::string& path) const {
        switch (c.expect) {
        case Expect::Decoder:
            return wholeSeconds(mp3::mpg123(path).seconds);
        case Expect::Estimate: {
            const AudioInfo info = detectAudio(path, 1);
            EXPECT_TRUE(info.fromFrames) << c.name;
            return wholeSeconds(info.seconds);
        }
        case Expect::BitRate:
            return wholeSeconds(static_cast<double>(std::filesystem::file_size(path)) * 8 / 1000 /
                                form.settings.bitRate);
        }
        return -1;
    }

    // Checks every row of kSongs in `list` (Length in `column`) against what its file plays; the sum of
    // their seconds.
    static double exactSum(const ListView& list, int column) {
        double sum = 0;
        for (const SongRow* r : list.rows()) {
            // Each row's length as found, which its whole seconds are rounded from.
            EXPECT_NEAR(r->secondsExact(column), static_cast<double>(r->secondsShown(column)), 0.5)
                << r->text;
            sum += r->secondsExact(column);
        }
        return sum;
    }

    long long checkRows(const ListView& list, int column, const std::map<std::string, std::string>& paths) {
        long long sum = 0;
        for (const SongCase& c : kSongs) {
            const SongRow* found = nullptr;
            for (const SongRow* r : list.rows())
                if (r->text == c.name)
                    found = r;
            EXPECT_NE(found, nullptr) << c.name;
            if (!found)
                continue;
            const std::string& path = paths.at(c.name);
            const long long want = expected(c, path);
            // The decoder's count and the header's can differ by the rounding of a frame.
            if (c.expect == Expect::Decoder) {
                EXPECT_NEAR(static_cast<double>(found->secondsShown(column)), static_cast<double>(want), 1)
                    << c.name;
            } else {
                EXPECT_EQ(found->secondsShown(column), want) << c.name;
            }
            EXPECT_EQ(durationSeconds(found->subItem(column)), found->secondsShown(column)) << c.name;
            sum += found->secondsShown(column);
        }
        return sum;
    }

    int wavs = 0;
};

// The walk gives each row its file's true length, with tags preferred and with folder names (where the
// tag is not read at all); panel 1 totals the rows' lengths as found, before each is rounded, and the frames'
// lengths do not follow the Options bit rate, which only the file without a frame uses.
TEST_F(TrueLengthRows, WalkShowsTheFramesLengthsAndTotalsThem) {
    const std::map<std::string, std::string> paths = makeLibrary();
    double decoded = 0;
    for (const SongCase& c : kSongs)
        if (c.expect == Expect::Decoder)
            decoded += mp3::mpg123(paths.at(c.name)).seconds;
    for (const bool useTag : {true, false}) {
        for (const int bitRate : {112, 320}) {
            SCOPED_TRACE(std::string(useTag ? "tags preferred" : "folder names") + " at " +
                         std::to_string(bitRate));
            form.settings.useTag = useTag;
            form.settings.bitRate = bitRate;
            form.itemrefresh_Click();
            ASSERT_EQ(form.songview.count(), static_cast<int>(std::size(kSongs)));
            checkRows(form.songview, 3, paths);
            EXPECT_EQ(form.StatusBar1.panelText(1),
                      "5 Song(s) (" + durationText(exactSum(form.songview, 3)) + ")");
            // The songs with a VBR header, and the CBR one, total what the decoder plays within 1%.
            long long framed = 0;
            for (const SongCase& c : kSongs)
                for (const SongRow* r : form.songview.rows())
                    if (r->text == c.name && c.expect == Expect::Decoder)
                        framed += r->secondsShown(3);
            EXPECT_NEAR(static_cast<double>(framed), decoded, decoded / 100 + 1);
            if (useTag) {
                for (const SongRow* r : form.songview.rows())
                    if (r->text == "cbr") {
                        EXPECT_EQ(r->subItem(1), "Cbr Artist");
                    }
            }
        }
    }
    EXPECT_TRUE(platform.boxes.empty());
}

// Rows made one by one (as a playlist, a drop or Properties make them) and a playlist's rows take the same
// lengths; panel 2 totals the playlist's rows.
TEST_F(TrueLengthRows, RowsMadeOneByOneAndPlaylistsTakeTheSameLengths) {
    const std::map<std::string, std::string> paths = makeLibrary();
    form.settings.bitRate = 112;
    int n = 0;
    for (const SongCase& c : kSongs)
        ASSERT_NE(form.addItem(std::string(c.name) + ".mp3", "/Album", form.songview2, RowOptions::playlist(),
                               n++, nullptr),
                  nullptr);
    checkRows(form.songview2, 4, paths);
    // Made again in place, as after an outside change.
    SongRow* first = form.songview2.at(0);
    ASSERT_EQ(form.addItem(first->fileName(), first->tag, form.songview2, RowOptions::playlist(), 0, first),
              first);
    checkRows(form.songview2, 4, paths);

    const std::string party = form.settings.playlistDir + "/Party.m3u";
    std::string lines = "#EXTM3U\r\n";
    for (const SongCase& c : kSongs)
        lines += "#EXTINF:1," + std::string(c.name) + "\r\n../music/Album/" + c.name + ".mp3\r\n";
    lines.resize(lines.size() - 2); // the last line as an editor leaves it, without its end
    writeFile(party, lines);
    form.buildTree();
    TreeNode* node = form.playlistview.find(party);
    ASSERT_NE(node, nullptr);
    form.playlistview.select(node);
    form.playlistview_NodeClick(node);
    ASSERT_EQ(form.songview2.count(), static_cast<int>(std::size(kSongs)));
    checkRows(form.songview2, 4, paths);
    EXPECT_EQ(form.StatusBar1.panelText(2),
              "5 Song(s) in 'Party' (" + durationText(exactSum(form.songview2, 4)) + ")");
    EXPECT_TRUE(platform.boxes.empty());
}

// The Length column orders the songs by their true seconds: a short song at a high rate is a big file,
// a long one at a low rate a small file, and neither sorts by its size.
TEST_F(TrueLengthRows, LengthSortsByTheTrueSeconds) {
    encode("a.mp3", {"-b", "320"}, 8);
    encode("b.mp3", {"-b", "32", "--resample", "44.1"}, 21);
    encode("c.mp3", {"-V", "0"}, 14);
    form.settings.bitRate = 112;
    form.buildTree();
    form.songview.setSorted(false);
    form.songview.setSortKey(3);
    form.songview.setSortOrder(0);
    form.songview.setSorted(true);
    EXPECT_EQ(texts(form.songview), (std::vector<std::string>{"a", "c", "b"}));
    form.songview.setSortOrder(1);
    EXPECT_EQ(texts(form.songview), (std::vector<std::string>{"b", "c", "a"}));
    // By size the order is another.
    form.songview.setSortKey(5);
    form.songview.setSortOrder(0);
    EXPECT_EQ(texts(form.songview), (std::vector<std::string>{"b", "a", "c"}));
}

// A pipe named like a song in a folder, where folder names are preferred and no tag is read, neither
// hangs the walk nor makes a row; the song beside it gets its true length.
TEST_F(TrueLengthRows, PipeNamedLikeASongDoesNotHangTheWalk) {
    const std::string real = encode("Jazz/real.mp3", {"-b", "128"}, 5);
    ASSERT_EQ(::mkfifo((form.settings.musicFilesDir + "/Jazz/pipe.mp3").c_str(), 0644), 0);
    form.settings.useTag = false;
    // A walk that waits on the pipe is ended by the alarm, failing the test instead of stalling it.
    ::alarm(60);
    form.buildTree();
    catalogue::SongFacts facts;
    catalogue::probeSong(AT_FDCWD, (form.settings.musicFilesDir + "/Jazz/pipe.mp3").c_str(),
                         catalogue::TagRead::None, facts);
    ::alarm(0);
    EXPECT_FALSE(facts.found);
    EXPECT_EQ(texts(form.songview), std::vector<std::string>{"real"});
    EXPECT_NEAR(static_cast<double>(form.songview.at(0)->secondsShown(3)), mp3::mpg123(real).seconds, 1);
    EXPECT_TRUE(platform.boxes.empty());
}

// The walk's read of a song gives the length and tag a direct read of the file gives, for every kind of
// song and tag choice, and with the frames' read switched off it gives the tag alone.
TEST_F(TrueLengthRows, ProbeGivesWhatTheFileSays) {
    const std::map<std::string, std::string> paths = makeLibrary();
    for (const SongCase& c : kSongs) {
        const std::string& path = paths.at(c.name);
        const AudioInfo direct = detectAudio(path, 0);
        for (const catalogue::TagRead read :
             {catalogue::TagRead::None, catalogue::TagRead::Id3v1, catalogue::TagRead::Id3v1OrId3v2}) {
            for (const catalogue::Listed listed : {catalogue::Listed::Regular, catalogue::Listed::Unknown}) {
                catalogue::SongFacts facts;
                catalogue::probeSong(AT_FDCWD, path.c_str(), read, facts, listed);
                EXPECT_TRUE(facts.found) << c.name;
                EXPECT_EQ(facts.size, static_cast<long long>(std::filesystem::file_size(path)));
                EXPECT_EQ(facts.fromFrames, c.expect != Expect::BitRate) << c.name;
                if (facts.fromFrames) {
                    EXPECT_EQ(facts.seconds, direct.seconds) << c.name;
                }
                EXPECT_EQ(facts.tagError, 0);
                if (read == catalogue::TagRead::Id3v1OrId3v2 && c.expect != Expect::BitRate &&
                    std::string(c.name) != "mono") {
                    EXPECT_TRUE(facts.hasTag) << c.name;
                }
            }
        }
        const catalogue::AudioProbe probe = catalogue::audioProbe();
        catalogue::setAudioProbe(nullptr);
        catalogue::SongFacts facts;
        catalogue::probeSong(AT_FDCWD, path.c_str(), catalogue::TagRead::Id3v1OrId3v2, facts);
        catalogue::setAudioProbe(probe);
        EXPECT_TRUE(facts.found);
        EXPECT_FALSE(facts.fromFrames);
        if (std::string(c.name) == "cbr") {
            EXPECT_EQ(facts.tag.artist, "Cbr Artist");
        }
    }
}

} // namespace
