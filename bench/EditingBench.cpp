// Times the editing commands on one long playlist: a move drop, a paste before a row, a cut of scattered
// rows and a copy drop, each of which must stay near linear in the playlist's length.
// Usage: bench_EditingBench [rows]   (default 100000)

#include "BenchPlatform.h"
#include "BenchSupport.h"
#include "Form1.h"
#include "Mp3Maker.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using tunedeck::bench::seconds;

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

    const double move = seconds([&] {
        for (int p = 10; p < 20; ++p)
            list.setSelected(list.at(p), true);
        list.setCurrent(list.at(10));
        form.songview2_OLEStartDrag();
        form.songview2_OLEDragOver(rows - 10);
        form.songview2_OLEDragDrop(form.songview2_OLESetData(), tunedeck::Form1::kDropEffectMove);
    });
    const double paste = seconds([&] {
        form.clipboard.names.assign(10, "Song");
        form.clipboard.tags.assign(10, "");
        form.clipboard.full = true;
        form.clipboard.isCut = false;
        form.focusControl = tunedeck::Pane::songview2;
        list.clearSelection();
        list.setSelected(list.at(5), true);
        list.setCurrent(list.at(5));
        form.itempaste_Click();
    });
    const double cut = seconds([&] {
        list.clearSelection();
        for (int p = 0; p < list.count(); p += 100)
            list.setSelected(list.at(p), true);
        form.itemcut_Click();
    });
    const double copy = seconds([&] {
        std::string text;
        for (int i = 0; i < 1000; ++i)
            text += "1,";
        form.songview_OLEStartDrag();
        form.songview2_OLEDragDrop(text, tunedeck::Form1::kDropEffectCopy);
    });

    std::printf("%d rows: move drop %.3f s, paste before a row %.3f s, cut of every 100th row %.3f s, "
                "copy drop of 1000 songs %.3f s; %d message(s)\n",
                rows, move, paste, cut, copy, platform.boxes);
    std::filesystem::remove_all(dir);
    return platform.boxes == 0 ? 0 : 1;
}
