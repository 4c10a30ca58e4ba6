#pragma once

#include <string>

namespace tunedeck::gio {

// The desktop hand-offs through GIO, with result codes as the rest of the program reads them: above 32
// when the application started; 2 the file is missing; 5 access refused; 31 no associated application or
// any other failure. Nothing goes through a shell: the application gets the file as one argument.

// Hands a file to the application associated with its type.
int launchDefault(const std::string& path);

// Hands a playlist to a player: the application associated with the playlist's type, unless that is only
// the plain-text application the type falls back to (a playlist is text); else the first application
// recommended for audio/x-mpegurl that starts; else the default for audio/mpeg, which most players take.
int launchPlaylist(const std::string& path);

// The display name of the desktop's default application for playlists (audio/x-mpegurl); empty when none.
std::string defaultPlaylistPlayer();

// The executable of the text editor Edit opens playlists in; empty when there is none.
std::string textEditorExecutable();

// Opens a file in the text editor: the application associated with plain text, or, when that one runs
// in a terminal, the first graphical one registered for plain text.
int openInTextEditor(const std::string& path);

// Moves a file to the freedesktop trash with its entry (escaped original path, deletion date): the home
// trash, or the trash of the file's own volume when it lies on another file system. The path is taken as
// the file system's bytes. False when no trash can take the file; it then stays where it was.
bool moveToTrash(const std::string& path);

} // namespace tunedeck::gio
