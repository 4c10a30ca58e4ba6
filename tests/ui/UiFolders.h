#pragma once

#include "Mp3Maker.h"
#include "TempDir.h"

#include <filesystem>
#include <initializer_list>
#include <string>

namespace uitest {

// Puts the program's folder in `dir` and its configuration folder inside. The settings file's place is
// fixed when the main window's model is made, so a fixture calls this before the form is made.
template <class Platform> Platform& programIn(Platform& platform, const tunedeck::test::TempDir& dir) {
    platform.programDir = dir.str();
    platform.configDir = dir.file("config");
    return platform;
}

// The settings file of the program's folder `dir`, past its first start unless `firstStart`, naming the
// songs and playlist directories.
inline void writeSettings(const tunedeck::test::TempDir& dir, const std::string& songs,
                          const std::string& playlists, bool firstStart = false) {
    tunedeck::test::writeFile(dir.file("tunedeck.ini"), std::string("[Options]\r\n") +
                                                            (firstStart ? "" : "Setup=Yes\r\n") +
                                                            "Songs Directory=" + songs +
                                                            "\r\nPlaylist Directory=" + playlists + "\r\n");
}

// The songs (paths below `music`) as silent MP3s in their folders, the folder `lists`, and in it
// Party.m3u with the full paths of the songs `party` one a line.
inline void partyLibrary(const std::string& music, const std::string& lists,
                         std::initializer_list<const char*> songs, std::initializer_list<const char*> party) {
    std::filesystem::create_directories(lists);
    for (const char* song : songs) {
        std::filesystem::create_directories(std::filesystem::path(music + "/" + song).parent_path());
        tunedeck::sample::writeSilentMp3(music + "/" + song, 41700);
    }
    std::string lines;
    for (const char* song : party)
        lines += music + "/" + song + "\r\n";
    tunedeck::test::writeFile(lists + "/Party.m3u", lines);
}

// The songs `songs` as small silent MP3s in dir/music, and dir/playlists/Mix.m3u naming A, B and C by
// their full paths, CRLF, one a line.
inline void mixLibrary(const tunedeck::test::TempDir& dir, std::initializer_list<const char*> songs) {
    std::filesystem::create_directories(dir.file("music"));
    for (const char* name : songs)
        tunedeck::sample::writeSilentMp3(dir.file(std::string("music/") + name + ".mp3"), 4000);
    tunedeck::test::writeFile(dir.file("playlists/Mix.m3u"), dir.file("music/A.mp3") + "\r\n" +
                                                                 dir.file("music/B.mp3") + "\r\n" +
                                                                 dir.file("music/C.mp3") + "\r\n");
}

} // namespace uitest
