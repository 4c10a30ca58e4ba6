#pragma once

#include <string>

namespace tunedeck {

class Platform;

// Where the program keeps a file of its own (tunedeck.ini, temp.m3u): in the program's folder when that
// folder is writable or, for the settings, already holds the file; otherwise in the user's configuration
// folder, which is made when missing. A program installed in a read-only folder still keeps its files.
std::string settingsFileLocation(Platform& platform);
std::string tempPlaylistLocation(Platform& platform);

// The user's home folder without a trailing separator: $HOME, else the password database's entry.
std::string homeFolder();

// The songs folder when the settings name none: the desktop's music folder, else ~/Music. A music folder
// that is the home itself is how xdg-user-dirs marks it as switched off.
std::string defaultSongsFolder(Platform& platform);

} // namespace tunedeck
