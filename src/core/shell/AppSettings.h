#pragma once

#include <string>

namespace tunedeck {

// The five settings the program keeps between runs (tunedeck.ini), as the commands read them.
struct AppSettings {
    std::string musicFilesDir; // without a trailing separator
    std::string playlistDir;   // without a trailing separator
    bool useTag = false;       // the tag's genre, artist and album over the folders'
    bool useShortFilenames = false;
    int bitRate = 112; // kbit/s, for a song's length from its size; never 0 once read
};

} // namespace tunedeck
