// Makes the small sample collection that ./run opens on a first start:
//   <dir>/Music/<category>/<artist>/<album>/<song>.mp3 and <dir>/Playlists/*.m3u
#include "Mp3Maker.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using tunedeck::sample::Mp3Tag;

namespace {

// One song to make. The name has no extension, and bytes counts the audio alone: 600'000 gives a
// file of 600,128 bytes with its tag.
struct Song {
    const char* folder; // relative to the songs directory; "" for its top
    const char* name;
    Mp3Tag tag;
    std::size_t bytes;
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: tunedeck-sample <folder>\n";
        return 2;
    }
    // Playlist lines are full paths, so the collection's folder must be absolute.
    const fs::path root = fs::absolute(argv[1]);
    const fs::path music = root / "Music";
    const fs::path playlists = root / "Playlists";

    // The playlists below pick songs by their index in this list, so inserting or moving an entry
    // changes what they hold.
    const std::vector<Song> songs = {
        {"Jazz/Blue Quartet/Night Sessions",
         "Autumn Walk",
         {"Autumn Walk", "Blue Quartet", "Night Sessions", "1998", "", 1, 8},
         3'200'000},
        {"Jazz/Blue Quartet/Night Sessions",
         "Late Train",
         {"Late Train", "Blue Quartet", "Night Sessions", "1998", "", 2, 8},
         4'100'000},
        {"Jazz/Blue Quartet/Live at the Harbour",
         "Harbour Lights",
         {"Harbour Lights", "Blue Quartet", "Live at the Harbour", "2001", "live", 1, 8},
         5'600'000},
        {"Jazz/Mira Sol/First Light",
         "Morning Song",
         {"Morning Song", "Mira Sol", "First Light", "2010", "", 1, 8},
         2'900'000},
        {"Rock/The Pylons/Static",
         "Static",
         {"Static", "The Pylons", "Static", "2005", "", 1, 17},
         3'700'000},
        {"Rock/The Pylons/Static", "Wires", {"Wires", "The Pylons", "Static", "2005", "", 2, 17}, 4'300'000},
        {"Rock/The Pylons/Static",
         "Overhead",
         {"Overhead", "The Pylons", "Static", "2005", "", 3, 17},
         3'300'000},
        {"Rock/Garden State/Fences",
         "Fences",
         {"Fences", "Garden State", "Fences", "2015", "", 1, 17},
         3'900'000},
        {"Classical/Chamber Players/Strings",
         "Adagio",
         {"Adagio", "Chamber Players", "Strings", "1987", "", 1, 32},
         6'400'000},
        {"Classical/Chamber Players/Strings",
         "Allegro",
         {"Allegro", "Chamber Players", "Strings", "1987", "", 2, 32},
         5'100'000},
        {"", "Voice Memo", {"Voice Memo", "", "", "", "", 0, 255}, 600'000},
    };

    // Passing ec keeps a failed folder from throwing. Its value isn't read, because the file that
    // then cannot be opened in that folder reports the failure.
    std::error_code ec;
    fs::create_directories(playlists, ec);
    for (const Song& s : songs) {
        // An empty folder adds no level, so Voice Memo lands directly in Music.
        const fs::path folder = music / s.folder;
        fs::create_directories(folder, ec);
        const fs::path file = folder / (std::string(s.name) + ".mp3");
        if (!tunedeck::sample::writeSilentMp3(file.string(), s.bytes, &s.tag)) {
            std::cerr << "tunedeck-sample: cannot write " << file << "\n";
            return 1;
        }
    }

    // Writes one playlist, replacing a file of the same name, with the songs in the order of
    // picks. Each pick must be below songs.size(), since the index isn't checked.
    auto writePlaylist = [&](const char* name, const std::vector<std::size_t>& picks) {
        std::ofstream out(playlists / (std::string(name) + ".m3u"), std::ios::binary | std::ios::trunc);
        for (std::size_t i : picks) {
            const Song& s = songs[i];
            // This must build the same path as the loop above, or the playlist would point at
            // files that don't exist.
            fs::path file = music / s.folder / (std::string(s.name) + ".mp3");
            // Normalizing removes dot parts that the argument may have left in root: ../demo given
            // in /tmp/work is listed under /tmp/demo. It works on the text alone and doesn't
            // resolve symbolic links.
            out << file.lexically_normal().string() << "\r\n";
        }
        // A file that failed to open also gives false here, as writes to a failed stream do
        // nothing.
        return static_cast<bool>(out);
    };
    // Evening gets Autumn Walk, Morning Song, Adagio and Late Train. If it fails, Road Trip isn't
    // tried.
    if (!writePlaylist("Evening", {0, 3, 8, 1}) || !writePlaylist("Road Trip", {4, 7, 5, 2, 6})) {
        std::cerr << "tunedeck-sample: cannot write the playlists\n";
        return 1;
    }
    std::cout << "Sample collection made in " << root.string() << "\n";
    return 0;
}
