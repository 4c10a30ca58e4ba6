/*
 * Builds song paths from the settings' songs folder and makes list rows from folder entries.
 * addSong joins the path, has the file probed, then passes the gathered facts to makeRow.
 * initGenres has to run before rowFormat, which hands on genreNames as it stands.
 */
#include "catalogue/Catalogue.h"

#include "metadata/Genres.h"
#include "models/ListView.h"

#include <fcntl.h>
#include <utility>

namespace tunedeck {

void Catalogue::initGenres() {
    genreNames.assign(kGenreNames.begin(), kGenreNames.end());
}

catalogue::RowFormat Catalogue::rowFormat(std::string thousandsSeparator) const {
    return {genreNames, settings_.bitRate, std::move(thousandsSeparator)};
}

std::string Catalogue::songFileName(std::string_view name, std::string_view category,
                                    std::string_view ending) const {
    std::string path;
    path.reserve(settings_.musicFilesDir.size() + category.size() + name.size() + ending.size() + 1);
    // No slash is added after the songs folder, so a category is empty or begins with one:
    // "/music", "/Rock", "Song" and ".mp3" give "/music/Rock/Song.mp3".
    path += settings_.musicFilesDir;
    path += category;
    path += '/';
    path += name;
    path += ending;
    return path;
}

std::string Catalogue::songFileName(const SongRow& row) const {
    return songFileName(row.text, row.tag, row.ending);
}

bool Catalogue::fileExists(const std::string& filename) {
    // c_str() would end at the NUL, so a shorter path would be tested.
    if (filename.find('\0') != std::string::npos)
        return false;
    return catalogue::readableFile(AT_FDCWD, filename.c_str());
}

SongRow* Catalogue::addSong(const std::string& entry, const std::string& category, ListView& list,
                            RowOptions options, int itemnumber, SongRow* oldItem,
                            const catalogue::RowFormat& format) const {
    // "Song.mp3" gives "Song"; under four bytes the unsigned subtraction would wrap, so the name
    // is left empty.
    std::string name = entry.substr(0, entry.size() >= 4 ? entry.size() - 4 : 0);
    const std::string_view ending = catalogue::songEnding(entry);
    std::string file = songFileName(name, category, ending);
    // A NUL would cut the path short and name another file.
    if (file.find('\0') != std::string::npos)
        return nullptr;
    catalogue::SongFacts facts;
    catalogue::probeSong(AT_FDCWD, file.c_str(), catalogue::wantsTag(settings_.useTag, category), facts);
    // This moves name away, so the path has to be built before it.
    return catalogue::makeRow(format, std::move(name), ending, category, list, options, itemnumber, oldItem,
                              settings_.musicFilesDir, facts);
}

} // namespace tunedeck
