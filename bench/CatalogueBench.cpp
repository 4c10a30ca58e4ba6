// Measures the catalogue on a generated library of 100,000 songs in 1,000 folders three levels deep and
// prints each figure beside the bare system-call loop it is held against.
//
//   bench_CatalogueBench [folder]
//
// Without a folder the library goes to a fresh folder under $TMPDIR or /tmp, removed afterwards; a folder
// given is kept, and a later run on it reuses the library.

#include "BenchPlatform.h"
#include "BenchSupport.h"
#include "Form1.h"
#include "Mp3Maker.h"
#include "catalogue/SongRows.h"
#include "platform/AtomicFile.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace tunedeck;
namespace fs = std::filesystem;

namespace {

constexpr int kCategories = 10;
constexpr int kArtists = 10;
constexpr int kAlbums = 10;
constexpr int kSongsPerAlbum = 100;
constexpr int kPlaylistLines = 10000;
constexpr int kRuns = 3;
constexpr int kScanRuns = 7;
constexpr int kSaveTurns = 31;
constexpr int kRowWidth = 44;

// The best of a few runs: the figure least disturbed by the rest of the machine.
double best(const std::function<void()>& work, int runs = kRuns) {
    double t = 1e9;
    for (int i = 0; i < runs; ++i)
        t = std::min(t, bench::seconds(work));
    return t;
}

// A song file of `size` bytes whose first frames and tag are real and whose middle is a hole. The tag is
// an ID3v1 tag at the end, or with `newer` an ID3v2 tag at the start.
void makeSong(const std::string& path, long long size, const sample::Mp3Tag& tag, bool newer) {
    // Three silent frames at 128 kbit/s, so that the walk finds the first frame where a real song has it.
    std::string frame(417, '\0');
    frame.replace(0, 4, "\xFF\xFB\x90\x00", 4);
    const std::string header = frame + frame + frame;
    // The ID3v2 tag holds the ID3v1 tag's texts; no ID3v1 tag follows it.
    const std::string v2 = newer ? bench::id3v2Tag({{"TIT2", tag.title},
                                                    {"TPE1", tag.artist},
                                                    {"TALB", tag.album},
                                                    {"TCON", "(" + std::to_string(tag.genre) + ")"}})
                                 : std::string();
    bench::writeSparseSong(path, size, v2 + header, newer ? std::string(128, '\0') : sample::id3v1Block(tag));
}

// Each song of the library in turn: its path, its number over the whole library, its tag's texts and its
// size. The folders are made as they come.
void forEachSong(const std::string& music,
                 const std::function<void(const std::string&, int, const sample::Mp3Tag&, long long)>& song) {
    int n = 0;
    for (int c = 0; c < kCategories; ++c)
        for (int a = 0; a < kArtists; ++a)
            for (int b = 0; b < kAlbums; ++b) {
                const std::string folder = music + "/Category " + std::to_string(c) + "/Artist " +
                                           std::to_string(c) + "-" + std::to_string(a) + "/Album " +
                                           std::to_string(b);
                fs::create_directories(folder);
                for (int s = 0; s < kSongsPerAlbum; ++s, ++n) {
                    sample::Mp3Tag tag;
                    tag.title = "Song " + std::to_string(n);
                    tag.artist = "Tag Artist " + std::to_string(n % 997);
                    tag.album = "Tag Album " + std::to_string(n % 4999);
                    tag.genre = n % 50;
                    song(folder + "/" + std::to_string(s + 1) + " Song number " +
                             std::to_string((n * 7919) % 100003) + ".mp3",
                         n, tag, 1000000 + (static_cast<long long>(n) * 104729) % 9000000);
                }
            }
}

// With `halfNewer`, every other song carries only an ID3v2 tag.
std::vector<std::string> makeLibrary(const std::string& music, bool halfNewer = false) {
    std::vector<std::string> songs;
    songs.reserve(kCategories * kArtists * kAlbums * kSongsPerAlbum);
    forEachSong(music, [&](const std::string& path, int n, const sample::Mp3Tag& tag, long long size) {
        makeSong(path, size, tag, halfNewer && n % 2 == 1);
        songs.push_back(path);
    });
    return songs;
}

// The start of a song as lame writes it: a VBR stream at -V 2 whose first frame is a Xing header, a few
// KiB of its frames (all a walk reads of them), and the header's frame and byte counts; empty when lame
// cannot be run.
struct LameHead {
    std::string bytes;
    std::size_t xing = 0; // where the "Xing" mark lies
    std::uint32_t frames = 0;
    std::uint32_t audioBytes = 0;
};

std::uint32_t readBe32(const std::string& s, std::size_t at) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i)
        v = v << 8 | static_cast<unsigned char>(s[at + i]);
    return v;
}

// Runs lame with an argument list; whether it made its file.
bool runLame(std::vector<std::string> args) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

LameHead lameHead(const std::string& root) {
    // Three seconds of a gliding tone under noise, so that the encoder varies its frames.
    const std::string wav = root + "/lame-in.wav";
    const std::string mp3 = root + "/lame-out.mp3";
    constexpr int kRate = 44100;
    constexpr int kFrames = 3 * kRate;
    std::string pcm;
    std::uint32_t noise = 1;
    for (int i = 0; i < kFrames; ++i)
        for (int c = 0; c < 2; ++c) {
            noise = noise * 1664525u + 1013904223u;
            const double t = static_cast<double>(i) / kRate;
            const double v = 0.3 * std::sin(2 * 3.14159265 * (220 + 200 * t) * t) +
                             0.2 * (static_cast<double>(noise >> 8) / 16777216.0 - 0.5);
            const auto sample = static_cast<std::int16_t>(v * 20000);
            pcm += static_cast<char>(sample & 0xFF);
            pcm += static_cast<char>((sample >> 8) & 0xFF);
        }
    auto le = [](std::uint32_t v, int n) {
        std::string out;
        for (int i = 0; i < n; ++i)
            out += static_cast<char>(v >> (8 * i));
        return out;
    };
    const auto size = static_cast<std::uint32_t>(pcm.size());
    bench::writeAll(wav, "RIFF" + le(36 + size, 4) + "WAVEfmt " + le(16, 4) + le(1, 2) + le(2, 2) +
                             le(kRate, 4) + le(kRate * 4, 4) + le(4, 2) + le(16, 2) + "data" + le(size, 4) +
                             pcm);
    LameHead head;
    if (!runLame({"lame", "--quiet", "-V", "2", wav, mp3}))
        return head;
    const std::string made = bench::readAll(mp3);
    const std::size_t mark = made.find("Xing");
    if (mark == std::string::npos || mark + 16 > made.size() || (readBe32(made, mark + 4) & 3) != 3)
        return head;
    head.bytes = made.substr(0, std::min<std::size_t>(made.size(), 3 * 4096));
    head.xing = mark;
    head.frames = readBe32(made, mark + 8);
    head.audioBytes = readBe32(made, mark + 12);
    fs::remove(wav);
    fs::remove(mp3);
    return head;
}

// Songs as today's taggers leave them, in the library's folders: an ID3v2 tag with padding, then lame's
// frames with a Xing header counting as many frames as the song's size holds, and an ID3v1 tag at the end
// of every other song only. The middle is a hole.
void makeLameLibrary(const std::string& music, const LameHead& head) {
    forEachSong(music, [&](const std::string& path, int n, const sample::Mp3Tag& tag, long long size) {
        const std::string v2 = bench::id3v2Tag({{"TIT2", tag.title},
                                                {"TPE1", tag.artist},
                                                {"TALB", tag.album},
                                                {"TCON", "(" + std::to_string(tag.genre) + ")"}});
        const bool v1 = n % 2 == 0;
        const long long audio = size - static_cast<long long>(v2.size()) - (v1 ? 128 : 0);
        std::string frames = head.bytes;
        const auto count = static_cast<std::uint32_t>(static_cast<double>(head.frames) *
                                                      static_cast<double>(audio) / head.audioBytes);
        frames.replace(head.xing + 8, 4, bench::be32(count));
        frames.replace(head.xing + 12, 4, bench::be32(static_cast<std::uint32_t>(audio)));
        bench::writeSparseSong(path, size, v2 + frames,
                               v1 ? sample::id3v1Block(tag) : std::string(128, '\0'));
    });
}

// Sorting a column's values alone: their sort values made once each, then ordered. `fromRows` reads the
// texts where the list holds them, inside the timing (one visit of each row, which no sort of the rows can
// avoid); otherwise they are copied out beforehand into one array.
double bareSort(const ListView& list, int column, Platform& platform, bool fromRows) {
    const SortKind kind = list.columns()[static_cast<std::size_t>(column)].sort;
    std::vector<std::string> copied;
    if (!fromRows)
        for (const SongRow* r : list.rows())
            copied.push_back(r->columnText(column));
    auto text = [&](std::size_t i) -> std::string {
        return fromRows ? list.rows()[i]->columnText(column) : copied[i];
    };
    const std::size_t n = static_cast<std::size_t>(list.count());
    return bench::seconds([&] {
        if (kind == SortKind::Text) {
            std::vector<std::string> keys;
            keys.reserve(n);
            for (std::size_t i = 0; i < n; ++i)
                keys.push_back(platform.collationKey(text(i)));
            std::sort(keys.begin(), keys.end());
        } else {
            std::vector<double> values;
            values.reserve(n);
            for (std::size_t i = 0; i < n; ++i) {
                double v = 0;
                for (char c : text(i))
                    if (c >= '0' && c <= '9')
                        v = v * 10 + (c - '0');
                    else if (c == ':' && kind == SortKind::Duration)
                        v *= 60;
                values.push_back(v);
            }
            std::sort(values.begin(), values.end());
        }
    });
}

} // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "C.UTF-8");
    std::string root;
    bool own = false;
    if (argc > 1) {
        root = argv[1];
        fs::create_directories(root);
    } else {
        root = bench::freshFolder("tunedeck-bench");
        if (root.empty())
            return 1;
        own = true;
    }
    const std::string music = root + "/music";
    const std::string playlists = root + "/playlists";
    fs::create_directories(playlists);

    std::vector<std::string> songs;
    // A folder given again keeps the library made the first time.
    const std::string list = root + "/songs.txt";
    if (!own && fs::exists(list)) {
        std::ifstream in(list);
        for (std::string line; std::getline(in, line);)
            songs.push_back(line);
        std::printf("Using the library under %s\n\n", root.c_str());
    } else {
        std::printf("Making the library under %s ...\n", root.c_str());
        const double made = bench::seconds([&] { songs = makeLibrary(music); });
        std::printf("%zu songs in %d folders made in %.1f s\n\n", songs.size(),
                    kCategories * kArtists * kAlbums, made);
        std::ofstream out(list);
        for (const std::string& s : songs)
            out << s << '\n';
    }

    // The same library again with every other song tagged only by ID3v2.
    const std::string newerMusic = root + "/music-id3v2";
    if (!fs::exists(newerMusic)) {
        const double made = bench::seconds([&] { makeLibrary(newerMusic, true); });
        std::printf("The same with half the songs tagged by ID3v2 only, made in %.1f s\n\n", made);
    }

    // The same songs again as lame and today's taggers shape them, for the cost of their true lengths.
    const std::string lameMusic = root + "/music-lame";
    bool lameLibrary = fs::exists(lameMusic);
    if (!lameLibrary) {
        const LameHead head = lameHead(root);
        if (head.bytes.empty()) {
            std::printf("lame could not make a song: the true lengths' figure is left out\n\n");
        } else {
            const double made = bench::seconds([&] { makeLameLibrary(lameMusic, head); });
            std::printf(
                "The same as lame's VBR songs with ID3v2 tags, half without ID3v1, made in %.1f s\n\n", made);
            lameLibrary = true;
        }
    }

    bench::BenchPlatform platform;
    Form1 form(platform);
    form.initGenres();
    form.settings.musicFilesDir = music;
    form.settings.playlistDir = playlists;

    int progressTexts = 0;
    const auto listening = form.StatusBar1.changed.connect([&] {
        if (form.StatusBar1.panelText(1).rfind("Refreshing... ", 0) == 0)
            ++progressTexts;
    });
    // The scan alone, as Refresh runs it: emptying the previous lists and tree is not part of it.
    auto scan = [&] {
        form.songview.clear();
        form.songview2.clear();
        form.playlistview.clear();
        form.StatusBar1.setPanelText(1, "Refreshing...");
        return bench::seconds([&] { form.buildTree(); });
    };
    const long rssBefore = bench::residentKb();
    // Warm the cache, then time the two sides in turn, so that both meet the same machine.
    bench::bareWalk(music, true);
    bench::bareWalk(newerMusic, true, true);
    double bareNames = 1e9, bareTags = 1e9, scanNames = 1e9, scanTags = 1e9;
    double bareNewer = 1e9, bareNewerOneRead = 1e9, scanNewer = 1e9;
    for (int i = 0; i < kScanRuns; ++i) {
        bareNames = std::min(bareNames, bench::seconds([&] { bench::bareWalk(music, false); }));
        form.settings.useTag = false;
        scanNames = std::min(scanNames, scan());
        bareTags = std::min(bareTags, bench::seconds([&] { bench::bareWalk(music, true); }));
        form.settings.useTag = true;
        scanTags = std::min(scanTags, scan());
        // Half the songs without an ID3v1 tag: the scan reads their start once more.
        form.settings.musicFilesDir = newerMusic;
        bareNewer = std::min(bareNewer, bench::seconds([&] { bench::bareWalk(newerMusic, true, true); }));
        bareNewerOneRead =
            std::min(bareNewerOneRead, bench::seconds([&] { bench::bareWalk(newerMusic, true); }));
        scanNewer = std::min(scanNewer, scan());
        form.settings.musicFilesDir = music;
    }
    // True lengths: the walk with tags preferred over lame's songs, reading each song's first frame, beside
    // the same walk with the frames' read switched off (the walk as it was before the lengths).
    double scanLengths = 1e9, scanNoLengths = 1e9, scanNamesLengths = 1e9;
    double aloneLengths = 1e9, aloneNoLengths = 1e9;
    std::string lengthsPanel;
    if (lameLibrary) {
        form.settings.useTag = true;
        form.settings.musicFilesDir = lameMusic;
        const catalogue::AudioProbe probe = catalogue::audioProbe();
        scan();
        for (int i = 0; i < kScanRuns; ++i) {
            catalogue::setAudioProbe(nullptr);
            scanNoLengths = std::min(scanNoLengths, scan());
            catalogue::setAudioProbe(probe);
            // The folder-names walk reads no tag, but now opens every song for its frames.
            form.settings.useTag = false;
            scanNamesLengths = std::min(scanNamesLengths, scan());
            form.settings.useTag = true;
            scanLengths = std::min(scanLengths, scan());
        }
        form.updatePanel1();
        lengthsPanel = form.StatusBar1.panelText(1);
        // The same on the walk's own thread alone, which a busy machine disturbs less.
        form.catalogue.walkThreads = 1;
        for (int i = 0; i < kScanRuns; ++i) {
            catalogue::setAudioProbe(nullptr);
            aloneNoLengths = std::min(aloneNoLengths, scan());
            catalogue::setAudioProbe(probe);
            aloneLengths = std::min(aloneLengths, scan());
        }
        form.catalogue.walkThreads = 0;
        form.settings.musicFilesDir = music;
    }
    form.itemrefresh_Click();
    form.updatePanel1();
    const long rss = bench::residentKb();
    std::printf("Scan into songview: %d rows, %d tree nodes; panel 1 now \"%s\"; %d progress texts shown\n",
                form.songview.count(), form.playlistview.count(), form.StatusBar1.panelText(1).c_str(),
                progressTexts);
    bench::row(kRowWidth, "scan, folder names preferred", scanNames, bareNames, 1.5);
    bench::row(kRowWidth, "scan, tags preferred", scanTags, bareTags, 1.5);
    bench::row(kRowWidth, "scan, tags preferred, half ID3v2 only", scanNewer, bareNewer, 1.5);
    std::printf("%-44s %9s     bare without the second read %8.1f ms  ratio %5.2f\n", "", "",
                bareNewerOneRead * 1000, scanNewer / bareNewerOneRead);
    if (lameLibrary) {
        const double ratio = scanLengths / scanNoLengths;
        std::printf("%-44s %9.1f ms  no frames %8.1f ms  ratio %5.2f  (goal <= 1.10) %s\n",
                    "scan, tags preferred, lame's songs, lengths", scanLengths * 1000, scanNoLengths * 1000,
                    ratio, ratio <= 1.10 ? "ok" : "OVER");
        const double names = scanNamesLengths / scanNoLengths;
        std::printf("%-44s %9.1f ms  no frames %8.1f ms  ratio %5.2f  (goal <= 1.10) %s\n",
                    "  the same, folder names preferred", scanNamesLengths * 1000, scanNoLengths * 1000,
                    names, names <= 1.10 ? "ok" : "OVER");
        const double alone = aloneLengths / aloneNoLengths;
        std::printf("%-44s %9.1f ms  no frames %8.1f ms  ratio %5.2f  (goal <= 1.10) %s\n",
                    "  the same, tags preferred, one thread", aloneLengths * 1000, aloneNoLengths * 1000,
                    alone, alone <= 1.10 ? "ok" : "OVER");
        std::printf("%-44s panel 1 \"%s\"\n", "", lengthsPanel.c_str());
    }
    std::printf("%-44s %9.1f MB  (goal <= 150 MB for the whole program)\n", "resident memory after the scan",
                static_cast<double>(rss) / 1024);
    const double perSong = static_cast<double>(rss - rssBefore) * 1024 / std::max(1, form.songview.count());
    std::printf("%-44s %9.0f B   (goal <= 250 a song; the whole program's figure: bench/program-memory)\n\n",
                "  of it the songs' rows, a song", perSong);

    const char* names[] = {"Name", "Artist", "Album", "Length", "Category", "Size"};
    for (int c = 0; c < 6; ++c) {
        // Arranging by another column first makes each timed sort make its sort values anew.
        double t = 1e9;
        double bare = 1e9;
        double copied = 1e9;
        for (int r = 0; r < kRuns; ++r) {
            form.sortColumns(form.songview, (c + 1) % 6);
            t = std::min(t, bench::seconds([&] { form.sortColumns(form.songview, c); }));
            form.sortColumns(form.songview, (c + 1) % 6);
            bare = std::min(bare, bareSort(form.songview, c, platform, true));
            copied = std::min(copied, bareSort(form.songview, c, platform, false));
        }
        bench::row(kRowWidth, (std::string("sort 100,000 rows by ") + names[c]).c_str(), t, bare, 2.0);
        std::printf("%-44s %9s     values copied out beforehand %8.1f ms  ratio %5.2f\n", "", "",
                    copied * 1000, t / copied);
    }
    std::printf("\n");

    // A playlist of 10,000 lines naming songs across the library.
    std::string bytes;
    std::vector<std::string> lines;
    for (int i = 0; i < kPlaylistLines; ++i) {
        lines.push_back(songs[static_cast<std::size_t>(i) * 7 % songs.size()]);
        bytes += lines.back() + "\r\n";
    }
    const std::string playlist = playlists + "/Big.m3u";
    bench::writeAll(playlist, bytes);
    form.settings.useTag = false;
    const double bareLoad = best([&] {
        const int opened = bench::bareLoad(playlist, playlists);
        if (opened != kPlaylistLines)
            std::fprintf(stderr, "bare load opened %d\n", opened);
    });
    const double load = best([&] {
        form.songview2.clear();
        form.loadPlaylist(playlist);
    });
    std::printf("Loaded %d rows\n", form.songview2.count());
    bench::row(kRowWidth, "load a 10,000-line playlist", load, bareLoad, 2.0);

    // Saving against writing the same bytes, both synced: straight over the old file, and the safe way our
    // save takes (a new file, synced, renamed over the old one). One fsync varies from the next by more than
    // the save's own work, so the sides take many turns in alternation and each keeps its best. The
    // whole-file write alone, on the same bytes, shows what the rows cost: the rest of the save.
    const std::string copy = playlists + "/Bare.m3u";
    const std::string copyTemp = playlists + "/.Bare.m3u.tmp";
    const std::string atomicCopy = playlists + "/Atomic.m3u";
    bench::BareSaves bareSaves;
    double save = 1e9;
    double atomic = 1e9;
    for (int i = 0; i < kSaveTurns; ++i) {
        bareSaves.turn(copy, copyTemp, bytes);
        atomic = std::min(atomic, bench::seconds([&] { writeFileAtomically(atomicCopy, bytes); }));
        save = std::min(save, bench::seconds([&] { form.saveList(playlist, form.songview2); }));
    }
    fs::remove(copy);
    fs::remove(atomicCopy);
    const std::string saved = bench::readAll(playlist);
    std::printf("Saved %zu bytes, %s the file loaded\n", saved.size(),
                saved == bytes ? "the same as" : "NOT");
    bench::row(kRowWidth, "save a 10,000-line playlist (both synced)", save, bareSaves.straight, 2.0);
    bench::row(kRowWidth, "  the same against a new file renamed over", save, bareSaves.renamed, 2.0);
    bench::row(kRowWidth, "  the same against the whole-file write alone", save, atomic, 2.0);
    std::printf("\nMessage boxes shown: %d\n", platform.boxes);
    std::printf("The Qt fill of the view is measured by the front end, not here.\n");

    if (own) {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    return 0;
}
