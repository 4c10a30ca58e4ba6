// Times the editing commands on one long playlist: a copy drop of 1,000 songs, a paste of 1,000 songs
// before a row, a cut of 1,000 scattered rows and a move drop, each of which must stay proportional to what
// it changes. Each command's own time is shown beside the file write it ends with, timed alone on the same
// list right after it (the same bytes, the same fsync), and the difference is held against its goal.
// Last, the check before a save that the file is still the one read: what it costs beside the save, and
// that it reads nothing of the file again; and a cut after another program appended a line, which merges.
// Usage: bench_EditingBench [rows]   (default 100000)

#include "BenchPlatform.h"
#include "BenchSupport.h"
#include "Form1.h"
#include "Mp3Maker.h"
#include "platform/FileIdentity.h"
#include "playlists/LineMerge.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

using tunedeck::bench::seconds;

namespace {

constexpr int kSongs = 1000;
constexpr double kGoal = 0.050;
constexpr int kRuns = 3;

void show(const char* what, double command, double write, const char* writeIs) {
    const double own = command - write;
    std::printf("%-44s %8.1f ms, %s %7.1f ms: the command's own %6.1f ms  (goal <= %.0f ms) %s\n", what,
                command * 1000, writeIs, write * 1000, own * 1000, kGoal * 1000,
                own <= kGoal ? "ok" : "OVER");
}

// What the copy drop and the paste at the end write: `lines` lines appended to the file and synced.
double appendAlone(const std::string& path, const std::string& line, int lines) {
    return seconds([&] {
        const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        for (int i = 0; i < lines; ++i)
            if (::write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
                std::perror("append");
        ::fsync(fd);
        ::close(fd);
    });
}

// The bytes this process has read through read calls so far (the kernel's count), or -1 where it keeps none.
long long bytesRead() {
    std::ifstream io("/proc/self/io");
    std::string key;
    long long value = 0;
    while (io >> key >> value)
        if (key == "rchar:")
            return value;
    return -1;
}

} // namespace

int main(int argc, char** argv) {
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    const std::filesystem::path dir = tunedeck::bench::freshFolder("tunedeck-bench");
    if (dir.empty())
        return 1;
    std::filesystem::create_directories(dir / "music");
    std::filesystem::create_directories(dir / "playlists");
    const std::string song = (dir / "music" / "Song.mp3").string();
    if (!tunedeck::sample::writeSilentMp3(song, 417))
        return 1;
    const std::string playlist = (dir / "playlists" / "Long.m3u").string();
    {
        // A playlist may name one song many times; one file makes every row.
        std::ofstream out(playlist, std::ios::binary);
        for (int i = 0; i < rows; ++i)
            out << song << "\r\n";
    }
    const std::string scratch = (dir / "playlists" / "Scratch.m3u").string();

    tunedeck::bench::BenchPlatform platform;
    platform.folder = dir.string();
    tunedeck::Form1 form(platform);
    form.settings.musicFilesDir = (dir / "music").string();
    form.settings.playlistDir = (dir / "playlists").string();
    tunedeck::TreeNode* node = form.playlistview.add(nullptr, playlist, "Long", 0);
    node->tag = "custom";
    form.playlistview.select(node);
    form.songview2.setListTag(playlist);
    form.loadPlaylist(playlist);
    form.addItem("Song.mp3", "", form.songview, tunedeck::RowOptions::library(), 0, nullptr);
    if (form.songview2.count() != rows)
        return 1;
    tunedeck::ListView& list = form.songview2;
    auto saveAlone = [&] { return seconds([&] { form.saveList(playlist, list); }); };
    std::printf("A playlist of %d rows, arranged by \"#\"; each figure the best of %d runs\n", rows, kRuns);

    double copy = 1e9, copyWrite = 1e9;
    double paste = 1e9, pasteWrite = 1e9;
    double cut = 1e9, cutWrite = 1e9;
    double move = 1e9, moveWrite = 1e9;
    for (int run = 0; run < kRuns; ++run) {
        std::string text;
        for (int i = 0; i < kSongs; ++i)
            text += "1,";
        copy = std::min(copy, seconds([&] {
                            form.songview_OLEStartDrag();
                            form.songview2_OLEDragDrop(text, tunedeck::Form1::kDropEffectCopy);
                        }));
        tunedeck::bench::writeAll(scratch, "");
        copyWrite = std::min(copyWrite, appendAlone(scratch, song + "\r\n", kSongs));

        paste = std::min(paste, seconds([&] {
                             form.clipboard.names.assign(kSongs, "Song");
                             form.clipboard.tags.assign(kSongs, "");
                             form.clipboard.endings.assign(kSongs, ".mp3");
                             form.clipboard.full = true;
                             form.clipboard.isCut = false;
                             form.focusControl = tunedeck::Pane::songview2;
                             list.clearSelection();
                             list.setSelected(list.at(5), true);
                             list.setCurrent(list.at(5));
                             form.itempaste_Click();
                         }));
        pasteWrite = std::min(pasteWrite, saveAlone());

        // 1,000 rows spread over the whole list.
        cut = std::min(cut, seconds([&] {
                           list.clearSelection();
                           const int step = list.count() / kSongs;
                           for (int k = 0; k < kSongs; ++k)
                               list.setSelected(list.at(k * step), true);
                           form.itemcut_Click();
                       }));
        cutWrite = std::min(cutWrite, saveAlone());

        move = std::min(move, seconds([&] {
                            list.clearSelection();
                            for (int p = 10; p < 20; ++p)
                                list.setSelected(list.at(p), true);
                            list.setCurrent(list.at(10));
                            form.songview2_OLEStartDrag();
                            form.songview2_OLEDragOver(list.count() - 10);
                            form.songview2_OLEDragDrop(form.songview2_OLESetData(),
                                                       tunedeck::Form1::kDropEffectMove);
                        }));
        moveWrite = std::min(moveWrite, saveAlone());
    }

    show("copy drop of 1,000 songs", copy, copyWrite, "appending their lines alone");
    show("paste of 1,000 songs before a row", paste, pasteWrite, "its save alone");
    show("cut of 1,000 scattered rows", cut, cutWrite, "its save alone");
    show("move drop of 10 rows", move, moveWrite, "its save alone");

    // The check is one stat of the file: timed alone over many calls, and held against a whole save.
    constexpr int kChecks = 10000;
    const double check = seconds([&] {
                             for (int i = 0; i < kChecks; ++i)
                                 if (!tunedeck::identityOf(playlist))
                                     std::perror("stat");
                         }) /
                         kChecks;
    double save = 1e9;
    long long reread = 0;
    // Reading the count is itself a read: what one costs is taken off.
    const long long first = bytesRead();
    const long long ownRead = bytesRead() - first;
    for (int run = 0; run < kRuns; ++run) {
        const long long before = bytesRead();
        save = std::min(save, saveAlone());
        reread = before < 0 ? -1 : bytesRead() - before - ownRead;
    }
    std::printf("%-44s %8.1f ms, its check %7.3f ms: one stat (goal: one stat, no re-read) %s\n",
                "save of the unchanged playlist", save * 1000, check * 1000,
                check < save / 100 ? "ok" : "OVER");
    if (reread >= 0)
        std::printf("%-44s %8lld bytes of the file read again (goal 0) %s\n", "  and the save", reread,
                    reread == 0 ? "ok" : "OVER");

    // A line another program appended meanwhile is kept by a merge: the common start and end are passed
    // over, so beside the save and the load that shows the file as it now is, the merge costs little
    // whatever the length of the list.
    double merged = 1e9;
    for (int run = 0; run < kRuns; ++run) {
        {
            std::ofstream out(playlist, std::ios::binary | std::ios::app);
            out << song << "\n";
        }
        merged = std::min(merged, seconds([&] {
                              form.focusControl = tunedeck::Pane::songview2;
                              list.clearSelection();
                              list.setSelected(list.at(list.count() / 2), true);
                              form.itemcut_Click();
                          }));
    }
    // The merge on its own, over a playlist of as many different lines: one row cut from the middle, one
    // line appended.
    std::string base;
    for (int i = 0; i < rows; ++i)
        base += form.settings.musicFilesDir + "/Artist " + std::to_string(i % 997) + "/Song " +
                std::to_string(i) + ".mp3\r\n";
    const std::size_t middle = base.find('\n', base.size() / 2) + 1;
    const std::string ours = base.substr(0, middle) + base.substr(base.find('\n', middle) + 1);
    const std::string theirs = base + song + "\n";
    double merge = 1e9;
    bool mergedOk = true;
    for (int run = 0; run < kRuns; ++run)
        merge = std::min(merge, seconds([&] {
                             mergedOk = mergedOk && tunedeck::playlists::mergeLines(base, ours, theirs);
                         }));
    std::printf("%-44s %8.1f ms  (the list read again included)\n",
                "cut of 1 row after another program's append", merged * 1000);
    std::printf("%-44s %8.1f ms  (goal <= %.0f ms) %s\n", "  its merge alone, on as many different lines",
                merge * 1000, kGoal * 1000, mergedOk && merge <= kGoal ? "ok" : "OVER");
    std::printf("%d rows at the end; %d message(s)\n", list.count(), platform.boxes);
    std::filesystem::remove_all(dir);
    return platform.boxes == 0 ? 0 : 1;
}
