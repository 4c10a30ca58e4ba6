/*
 * Fills, empties and reads the song clipboard, whose tags, names and endings run parallel: one
 * index picks the same song in each.
 */
#include "editing/Clipboard.h"

#include "models/ListView.h"

namespace tunedeck {

void Clipboard::take(const std::vector<SongRow*>& rows) {
    tags.clear();
    names.clear();
    endings.clear();
    cutFrom.clear();
    written.clear();
    for (const SongRow* row : rows) {
        tags.push_back(row->tag);
        names.push_back(row->text);
        endings.push_back(row->ending);
    }
}

void Clipboard::clear() {
    take({});
    full = false;
}

const SourceLines* Clipboard::writtenFor(const std::string& playlist, std::size_t index) const {
    // A song cut without lines of its own holds an empty entry, which keeps the indexes in step
    // and gives null here.
    if (cutFrom.empty() || cutFrom != playlist || index >= written.size() || written[index].line().empty())
        return nullptr;
    return &written[index];
}

std::string Clipboard::ending(std::size_t index) const {
    return index < endings.size() ? endings[index] : std::string(".mp3");
}

} // namespace tunedeck
