// Measures playlists as other players write them, on a generated library of 10,000 songs in 100 folders:
// loading and saving a playlist of 10,000 songs with an #EXTINF line each, in absolute, relative and
// file URL form, beside the bare loops they are held against; renaming a song while 200 playlists of
// 1,000 lines each lie in the playlist folder; and finishing, as a start after a stop does, the journal of a
// rename across 1,000 small playlists, beside rewriting those playlists straight.
//
//   bench_PlaylistBench [folder]
//
// Without a folder everything goes to a fresh folder under $TMPDIR or /tmp, removed afterwards.

#include "BenchPlatform.h"
#include "BenchSupport.h"
#include "Form1.h"
#include "editing/RenameJournal.h"
#include "platform/AtomicFile.h"
#include "playlists/PlaylistDocument.h"
#include "playlists/PlaylistLines.h"

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace tunedeck;
namespace fs = std::filesystem;

namespace {

constexpr int kFolders = 100;
constexpr int kSongsPerFolder = 100;
constexpr int kPlaylistSongs = 10000;
constexpr int kRenamePlaylists = 200;
constexpr int kRenameLines = 1000;
constexpr int kRuns = 7;
constexpr int kSaveTurns = 31;
constexpr int kRowWidth = 46;
constexpr int kJournalPlaylists = 1000;
constexpr int kJournalLines = 20;
// Every rewrite is flushed to disk: a few turns in alternation are enough to even out the flushes.
constexpr int kJournalTurns = 5;

// A song file: three silent frames (where the walk looks for the first one), silence as a hole and an
// ID3v1 block at the end.
void makeSong(const std::string& path) {
    std::string tag(128, '\0');
    tag.replace(0, 3, "TAG");
    std::string frame(417, '\0');
    frame.replace(0, 4, "\xFF\xFB\x90\x00", 4);
    bench::writeSparseSong(path, 4000000, frame + frame + frame, tag);
}

std::string encodeSpaces(const std::string& path) {
    std::string out;
    for (char c : path)
        out += c == ' ' ? std::string("%20") : std::string(1, c);
    return out;
}

} // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "C.UTF-8");
    std::string root;
    bool own = false;
    if (argc > 1) {
        root = argv[1];
    } else {
        root = bench::freshFolder("tunedeck-playlist-bench");
        if (root.empty())
            return 1;
        own = true;
    }
    const std::string music = root + "/music";
    const std::string lists = root + "/playlists";
    fs::remove_all(lists);
    fs::create_directories(lists);

    // Songs by their path below the songs directory ("Folder 3/Song 12.mp3").
    std::vector<std::string> songs;
    for (int f = 0; f < kFolders; ++f) {
        const std::string folder = "Folder " + std::to_string(f);
        fs::create_directories(music + "/" + folder);
        for (int s = 0; s < kSongsPerFolder; ++s) {
            songs.push_back(folder + "/Song " + std::to_string(s) + ".mp3");
            if (!fs::exists(music + "/" + songs.back()))
                makeSong(music + "/" + songs.back());
        }
    }

    // Each entry with its #EXTINF line; the forms rotate, and one song in a hundred is missing.
    std::string bytes = "#EXTM3U\r\n";
    for (int i = 0; i < kPlaylistSongs; ++i) {
        const std::string& song = songs[static_cast<std::size_t>(i) * 7 % songs.size()];
        const std::string name = i % 100 == 99 ? "Folder 1/Gone " + std::to_string(i) + ".mp3" : song;
        bytes += "#EXTINF:" + std::to_string(180 + i % 120) + ",Artist " + std::to_string(i % 50) + " - " +
                 name + "\r\n";
        switch (i % 3) {
        case 0:
            bytes += music + "/" + name;
            break;
        case 1:
            bytes += "../music/" + name;
            break;
        default:
            bytes += "file://" + encodeSpaces(music + "/" + name);
            break;
        }
        bytes += "\r\n";
    }
    const std::string playlist = lists + "/Big.m3u";
    bench::writeAll(playlist, bytes);

    bench::BenchPlatform platform;
    Form1 form(platform);
    form.initGenres();
    form.settings.musicFilesDir = music;
    form.settings.playlistDir = lists;
    form.settings.useTag = false;
    // The rename journal goes beside the settings: here, not in a folder other runs share.
    form.settingsPath = root + "/tunedeck.ini";

    bench::bareLoad(playlist, lists);
    double bare = 1e9;
    double load = 1e9;
    for (int i = 0; i < kRuns; ++i) {
        bare = std::min(bare, bench::seconds([&] { bench::bareLoad(playlist, lists); }));
        form.songview2.clear();
        load = std::min(load, bench::seconds([&] { form.loadPlaylist(playlist); }));
    }
    std::printf("Playlist of %zu bytes, %d songs with #EXTINF lines: %d rows shown\n", bytes.size(),
                kPlaylistSongs, form.songview2.count());
    bench::row(kRowWidth, "load the playlist with its kept lines", load, bare, 2.0);

    // Saving against writing the same bytes, synced, straight and the safe way (a new file renamed over).
    const std::string copy = lists + "/.Bare.m3u";
    const std::string copyTemp = lists + "/.Bare.m3u.tmp";
    bench::BareSaves bareSaves;
    double save = 1e9;
    double atomic = 1e9;
    // One fsync varies from the next by more than the save's own work: many turns in alternation.
    for (int i = 0; i < kSaveTurns; ++i) {
        atomic = std::min(atomic, bench::seconds([&] { writeFileAtomically(copy, bytes); }));
        bareSaves.turn(copy, copyTemp, bytes);
        save = std::min(save, bench::seconds([&] { form.saveList(playlist, form.songview2); }));
    }
    fs::remove(copy);
    std::printf("Saved unchanged: %s\n",
                bench::readAll(playlist) == bytes ? "the same bytes" : "NOT the same bytes");
    bench::row(kRowWidth, "save the playlist unchanged (both synced)", save, bareSaves.straight, 2.0);
    bench::row(kRowWidth, "  the same against a new file renamed over", save, bareSaves.renamed, 2.0);
    // The whole-file write alone, on the same bytes: what the rows cost is the rest.
    bench::row(kRowWidth, "  the same against the whole-file write alone", save, atomic, 2.0);
    fs::remove(playlist);

    // 200 playlists of 1,000 lines, one in `every` naming the song to be renamed (in one of three forms).
    const std::size_t renamedAt = 4242;
    const std::string renamed = songs[renamedAt];
    auto makePlaylists = [&](int every) {
        for (int p = 0; p < kRenamePlaylists; ++p) {
            std::string text;
            for (int i = 0; i < kRenameLines; ++i) {
                std::size_t at = static_cast<std::size_t>(p * 31 + i * 17) % songs.size();
                if (at == renamedAt)
                    ++at;
                const std::string& song = p % every == 0 && i == 500 + p % 3 ? renamed : songs[at];
                if (i % 3 == 0)
                    text += music + "/" + song + "\r\n";
                else if (i % 3 == 1)
                    text += "../music/" + song + "\n";
                else
                    text += "file://" + encodeSpaces(music + "/" + song) + "\r\n";
            }
            bench::writeAll(lists + "/List " + std::to_string(p) + ".m3u", text);
        }
        form.itemrefresh_Click();
    };
    const std::string folder = renamed.substr(0, renamed.find('/'));
    const std::string oldName = renamed.substr(folder.size() + 1, renamed.size() - folder.size() - 5);
    const std::string newName = oldName + " (live)";
    auto renameTo = [&](const std::string& from, const std::string& to) {
        for (SongRow* r : form.songview.rows())
            if (r->text == from && r->tag == "/" + folder)
                form.songview.setCurrent(r);
        form.focusControl = Pane::songview;
        bool cancel = false;
        std::string text = to;
        form.songview_AfterLabelEdit(cancel, text);
        if (cancel)
            std::fprintf(stderr, "rename refused\n");
    };
    // How many playlists name the song as `name`, in any of the three forms.
    auto naming = [&](const std::string& name) {
        const std::string plain = "/" + folder + "/" + name + ".mp3";
        int n = 0;
        for (int p = 0; p < kRenamePlaylists; ++p) {
            const std::string text = bench::readAll(lists + "/List " + std::to_string(p) + ".m3u");
            if (text.find(plain) != std::string::npos || text.find(encodeSpaces(plain)) != std::string::npos)
                ++n;
        }
        return n;
    };
    std::printf("\n");
    // Every rewritten playlist is flushed to disk on its own, so the figure grows with how many name the
    // song; a song in one playlist of ten is the usual case, one in two a heavy one.
    for (const int every : {10, 2}) {
        makePlaylists(every);
        const int before = naming(oldName);
        double rename = 1e9;
        for (int i = 0; i < kRuns; ++i) {
            rename = std::min(rename, bench::seconds([&] { renameTo(oldName, newName); }));
            renameTo(newName, oldName);
        }
        renameTo(oldName, newName);
        const std::string what = "rename a song named in " + std::to_string(before) + " of 200 playlists";
        std::printf("%-46s %9.1f ms  (goal under 1000 ms) %s;  then %d name the new file, %d the old\n",
                    what.c_str(), rename * 1000, rename < 1.0 ? "ok" : "OVER", naming(newName),
                    naming(oldName));
        renameTo(newName, oldName);
    }

    // 1,000 playlists of 20 lines, each naming the renamed song once, in one of three forms; the song has
    // its new name, as after a stop in the middle of the rewrites.
    const std::string journalLists = root + "/journal-playlists";
    const std::string journalSongs = root + "/journal-songs";
    fs::create_directories(journalLists);
    fs::create_directories(journalSongs);
    const std::string before = journalSongs + "/Old song.mp3";
    const std::string after = journalSongs + "/New song.mp3";
    fs::remove(before);
    bench::writeAll(after, "song");
    std::vector<std::string> smallLists;
    std::vector<std::string> smallTexts;
    for (int p = 0; p < kJournalPlaylists; ++p) {
        std::string text = "#EXTM3U\r\n";
        for (int i = 0; i < kJournalLines; ++i) {
            const std::string song =
                i == p % kJournalLines ? "Old song.mp3" : "Song " + std::to_string(i) + ".mp3";
            text += "#EXTINF:200,Artist - " + song + "\r\n";
            if (p % 3 == 0)
                text += journalSongs + "/" + song + "\r\n";
            else if (p % 3 == 1)
                text += "../journal-songs/" + song + "\n";
            else
                text += "file://" + encodeSpaces(journalSongs + "/" + song) + "\r\n";
        }
        smallLists.push_back(journalLists + "/List " + std::to_string(p) + ".m3u");
        smallTexts.push_back(std::move(text));
    }
    auto resetSmall = [&] {
        for (std::size_t p = 0; p < smallLists.size(); ++p)
            bench::writeAll(smallLists[p], smallTexts[p]);
    };
    auto namingNew = [&] {
        int n = 0;
        for (const std::string& path : smallLists)
            if (bench::readAll(path).find("New") != std::string::npos)
                ++n;
        return n;
    };
    const std::string from = playlists::foldPath(before);
    const std::string to = playlists::foldPath(after);
    const editing::RenameJournal journal{before, after, smallLists};
    double straight = 1e9;
    double finish = 1e9;
    int straightDone = 0;
    int finishDone = 0;
    for (int i = 0; i < kJournalTurns; ++i) {
        resetSmall();
        straight = std::min(straight, bench::seconds([&] {
                                for (const std::string& path : smallLists)
                                    playlists::renameSongInFile(path, from, to);
                            }));
        straightDone = namingNew();
        resetSmall();
        editing::writeJournal(editing::renameJournalPath(form.settingsPath), journal);
        finish = std::min(finish, bench::seconds([&] { form.finishUnfinishedRename(); }));
        finishDone = namingNew();
    }
    std::printf(
        "\nA journal of %d playlists of %d lines: %d name the new file after it is finished, %d after "
        "the straight rewrite; the journal is %s\n",
        kJournalPlaylists, kJournalLines, finishDone, straightDone,
        fs::exists(editing::renameJournalPath(form.settingsPath)) ? "STILL THERE" : "gone");
    bench::row(kRowWidth, "finish a journal of 1,000 playlists at start", finish, straight, 1.2);

    std::printf("\nMessage boxes shown, the rename questions included: %d\n", platform.boxes);

    if (own) {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    return 0;
}
