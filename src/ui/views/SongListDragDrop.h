#pragma once

#include <optional>
#include <string>
#include <vector>

class QMimeData;

// How songs travel in drag data and on the clipboard. Between the lists of this window the positions ride
// in a type of the program's own; other programs get the songs' files.
namespace songmime {

inline constexpr char kPositions[] = "application/x-tunedeck-positions";
inline constexpr char kUriList[] = "text/uri-list";
inline constexpr char kPlainText[] = "text/plain";
inline constexpr char kSource[] = "application/x-tunedeck-source";

// Marks drag data as made by a list of this run of the program, with the list's drop effect (1 copy,
// 2 move); sourceEffect gives it back, or 0 for data from anywhere else.
void putSource(QMimeData& data, int effect);
int sourceEffect(const QMimeData& data);

// Adds the files as text/uri-list and text/plain, made by the core from the paths' exact bytes.
void putFiles(QMimeData& data, const std::vector<std::string>& paths);

// The raw bytes of a drop's text/uri-list, when it has one; the core reads the paths from them.
std::optional<std::string> uriListOf(const QMimeData& data);

} // namespace songmime
