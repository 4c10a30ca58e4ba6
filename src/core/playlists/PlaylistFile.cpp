#include "Form1.h"
#include "platform/AppError.h"
#include "platform/AtomicFile.h"
#include "platform/FileIdentity.h"
#include "platform/FileOps.h"
#include "playlists/PlaylistDocument.h"
#include "playlists/PlaylistLines.h"
#include "playlists/PlaylistOrder.h"
#include "util/AsciiText.h"
#include "util/Fd.h"
#include "util/Prefetch.h"
#include "util/WholeFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tunedeck {

namespace {

constexpr int kElementNotFound = 35601;
constexpr std::string_view kBom = "\xEF\xBB\xBF";

// Opens a playlist for reading without ever waiting on a pipe; -1 with errno set on failure.
int openPlaylist(const std::string& path) {
    return openRegularFile(path);
}

bool endsWithMp3NoCase(std::string_view entry) {
    // ".mp3" alone names no song.
    return entry.size() > 4 && endsWithNoCase(entry, ".mp3");
}

} // namespace

void Form1::loadPlaylist(const std::string& path) {
    readPlaylist(path, false);
}

void Form1::readPlaylist(const std::string& path, bool quiet) {
    shownPlaylist = PlaylistDocument{};
    // A file that is there but cannot be read keeps its node; the list stands empty and a save refuses.
    auto unreadable = [&](int error) {
        shownPlaylist.path = path;
        shownPlaylist.readError = error;
        if (!quiet)
            report(errors::playlistUnreadable(path, std::strerror(error)));
    };
    const int problem = unreadableReason(path);
    if (problem != 0 && problem != ENOENT) {
        unreadable(problem);
        return;
    }
    if (problem == ENOENT) {
        // A reload of a file another program deleted: the list stands empty and a save asks first.
        if (quiet) {
            shownPlaylist.path = path;
            return;
        }
        message("The playlist '" + path + "' does not exist.  It will be removed from the list of playlists.",
                MsgButtons::Ok, MsgIcon::Exclamation, "Unable to open playlist");
        itemdelete_Click();
        return;
    }
    songview2.setSorted(false);
    songview2.setSortKey(playlists::kOrderColumn);
    songview2.setSortOrder(0);

    Fd file(openPlaylist(path));
    if (file.get() < 0) {
        const int error = errno;
        songview2.setSorted(true);
        unreadable(error);
        return;
    }
    std::string bytes;
    const int readError = readToEnd(file.get(), bytes);

    PlaylistDocument& doc = shownPlaylist;
    doc.path = path;
    doc.readError = readError;
    doc.size = bytes.size();
    if (const auto identity = identityOf(file.get()))
        doc.identity = *identity;
    std::string_view rest = bytes;
    if (rest.substr(0, kBom.size()) == kBom) {
        doc.bom = true;
        rest.remove_prefix(kBom.size());
    }
    doc.lineEnd = std::string(playlists::dominantLineEnd(rest));

    const std::string folder(playlists::folderOf(path));
    const std::string songsDir = playlists::foldPath(settings.musicFilesDir);
    int n = 0;
    bool outside = false;
    // Lines that make no row wait here for the row that follows them; infoStart is where the run of
    // "#EXTINF" lines right before the next entry begins.
    std::string pending;
    std::size_t infoStart = 0;
    std::string resolved;
    bool first = true;

    // Rows arrive in file order: adding them unsorted and arranging once gives the same order.
    {
        ListView::Batch batch(songview2);
        while (!rest.empty()) {
            const playlists::RawLine line = playlists::nextLine(rest);
            if (first && playlists::isHeader(line.text)) {
                first = false;
                doc.head = std::string(line.whole());
                continue;
            }
            first = false;
            auto keep = [&] {
                pending += line.whole();
                if (!playlists::isEntryInfo(line.text))
                    infoStart = pending.size();
            };
            const playlists::LineForm form = playlists::resolveLine(line.text, folder, resolved);
            std::string_view inside;
            if (form == playlists::LineForm::None || !playlists::pathInside(resolved, songsDir, inside)) {
                if (form != playlists::LineForm::None || !playlists::isCommentOrBlank(line.text))
                    outside = true;
                keep();
                continue;
            }
            const std::size_t slash = inside.rfind('/');
            if (slash == std::string_view::npos) {
                keep(); // the songs directory itself
                continue;
            }
            const std::string category(inside.substr(0, slash));
            const std::string entry(inside.substr(slash + 1));
            // Only an MP3 file is a song; addItem opens the very file the line names, ending included.
            if (!endsWithMp3NoCase(entry)) {
                keep();
                continue;
            }
            const int before = songview2.count();
            addItem(entry, category, songview2, RowOptions::playlist(), n, nullptr);
            // A row that addItem made but could not finish still holds position n. Sorting is off: it is
            // last.
            if (songview2.count() == before) {
                keep();
                continue;
            }
            SongRow* row = songview2.at(songview2.count() - 1);
            auto source = std::make_unique<SourceLines>();
            source->ownInfo = static_cast<std::uint32_t>(pending.size() - infoStart);
            source->lineStart = static_cast<std::uint32_t>(pending.size());
            source->bytes = std::move(pending);
            source->bytes += line.whole();
            source->song = playlists::songHash(category, row->text);
            row->source = std::move(source);
            pending.clear();
            infoStart = 0;
            ++n;
        }
        doc.trailing = std::move(pending);
    }
    songview2.setSorted(true);
    doc.bytes = std::move(bytes);

    if (readError != 0 && !quiet)
        report(errors::playlistUnreadable(path, std::strerror(readError)));
    if (outside && !quiet)
        message(
            "One or more songs in the playlist '" + path + "' is not located in the Music Songs Directory '" +
                settings.musicFilesDir +
                "' and cannot be handled by Tunedeck.\r\rThe author regrets this shortfall, and will have "
                "it remedied in future versions in the near future.",
            MsgButtons::Ok, MsgIcon::Information);
}

bool Form1::saveList(const std::string& filename, ListView& list) {
    // The lines read from the file come back only into that same file: a copy elsewhere (temp.m3u) has
    // its relative lines and comments meaning nothing there.
    const PlaylistDocument* doc =
        &list == &songview2 && !shownPlaylist.path.empty() && shownPlaylist.path == filename ? &shownPlaylist
                                                                                             : nullptr;
    if (doc && doc->readError != 0)
        throw AppError::fromErrno(doc->readError);

    const std::string_view lineEnd = doc ? std::string_view(doc->lineEnd) : std::string_view("\r\n");
    const std::string folder = doc ? std::string(playlists::folderOf(doc->path)) : std::string();
    const std::vector<SongRow*>& rows = list.rows();

    std::string data;
    data.reserve((doc ? doc->size : 0) + rows.size() * (settings.musicFilesDir.size() + 48));
    std::size_t start = 0;
    if (doc) {
        if (doc->bom) {
            data += kBom;
            start = data.size();
        }
        data += doc->head;
    }
    const std::size_t headEnd = data.size();
    std::string resolved;
    // Rows of one folder share their category path: its hash is made once for a run of them.
    const void* hashedCategory = nullptr;
    std::uint64_t categoryHash = playlists::categoryHash("");
    auto sameSong = [&](const SongRow& row, std::uint64_t song) {
        if (row.tag.identity() != hashedCategory) {
            hashedCategory = row.tag.identity();
            categoryHash = playlists::categoryHash(row.tag);
        }
        return playlists::songHash(categoryHash, row.text) == song;
    };
    auto emit = [&](const SongRow& row) {
        const SourceLines* source = doc ? row.source.get() : nullptr;
        if (source) {
            playlists::appendPiece(data, source->before(), lineEnd, start);
            if (!source->line().empty()) {
                if (sameSong(row, source->song)) {
                    playlists::appendPiece(data, source->line(), lineEnd, start);
                    return;
                }
                // The row names another file now (a renamed song): the line keeps its form and line end.
                std::string_view bytes = source->line();
                const playlists::RawLine old = playlists::nextLine(bytes);
                const playlists::LineForm form = playlists::resolveLine(old.text, folder, resolved);
                std::string text = playlists::rewriteLine(old.text, form, resolved,
                                                          playlists::foldPath(songFileName(row)), folder);
                text += old.end;
                playlists::appendPiece(data, text, lineEnd, start);
                return;
            }
        }
        if (data.size() > start && data.back() != '\n' && data.back() != '\r')
            data += lineEnd;
        if (settings.useShortFilenames) {
            data += playlistLine(row);
        } else {
            // songFileName written in place: no string made per line.
            data += settings.musicFilesDir;
            data += row.tag;
            data += '/';
            data += row.text;
            data += row.ending;
        }
        if (data.size() > start && data.back() == '\r' && lineEnd[0] == '\n')
            data += '\n'; // an empty short-name line after a lone CR must not join it into one CR LF
        data += lineEnd;
    };
    // Rows lie scattered in memory: each is fetched a little ahead of its use, the row first, then its
    // lines' record, then their bytes.
    auto fetchAhead = [&](const std::vector<const SongRow*>& order, std::size_t i) {
        if (i + 16 < order.size()) {
            const char* row = reinterpret_cast<const char*>(order[i + 16]);
            prefetch(row);
            prefetch(row + 64);
            prefetch(row + 128);
        }
        if (doc && i + 8 < order.size())
            prefetch(order[i + 8]->source.get());
        if (doc && i + 4 < order.size())
            if (const SourceLines* ahead = order[i + 4]->source.get())
                prefetch(ahead->bytes.data());
    };

    // A list arranged by "#" holds its rows in key order already: one visit of each row writes it. In any
    // other arrangement the rows are first put in the places their keys name.
    const std::vector<const SongRow*> shown(rows.begin(), rows.end());
    std::size_t done = 0;
    while (done < shown.size()) {
        fetchAhead(shown, done);
        if (shown[done]->keyNumber() != static_cast<int>(done))
            break;
        emit(*shown[done]);
        ++done;
    }
    if (done < shown.size()) {
        std::vector<const SongRow*> byPosition(rows.size(), nullptr);
        for (const SongRow* row : rows) {
            const int at = row->keyNumber();
            if (at >= 0 && at < list.count())
                byPosition[static_cast<std::size_t>(at)] = row;
        }
        for (const SongRow* row : byPosition)
            if (!row)
                throw AppError(kElementNotFound, "Element not found");
        data.resize(headEnd);
        for (std::size_t i = 0; i < byPosition.size(); ++i) {
            fetchAhead(byPosition, i);
            emit(*byPosition[i]);
        }
    }
    if (doc) {
        playlists::appendPiece(data, doc->trailing, lineEnd, start);
        return writeShownPlaylist(std::move(data));
    }
    writeFileAtomically(filename, data);
    return true;
}

std::string Form1::playlistLine(const SongRow& row) const {
    std::string path = songFileName(row);
    // No short names here: the "short form" is the path itself, and empty for a file that is gone.
    if (settings.useShortFilenames && !fileExists(path))
        return {};
    return path;
}

namespace playlists {

bool renameSongInFile(const std::string& playlist, const std::string& oldPath, const std::string& newPath) {
    Fd file(openPlaylist(playlist));
    if (file.get() < 0)
        throw AppError::fromErrno(errno);
    std::string bytes;
    if (const int error = readToEnd(file.get(), bytes); error != 0)
        throw AppError::fromErrno(error);
    const std::string_view oldName = std::string_view(oldPath).substr(oldPath.rfind('/') + 1);
    const std::string folder(folderOf(playlist));
    std::string_view rest = bytes;
    if (rest.substr(0, kBom.size()) == kBom)
        rest.remove_prefix(kBom.size());
    // The new text is made only from the first line that changes: most playlists do not name the song.
    std::string out;
    std::string resolved;
    bool changed = false;
    while (!rest.empty()) {
        const std::size_t at = bytes.size() - rest.size();
        const RawLine line = nextLine(rest);
        const LineForm form =
            mayName(line.text, oldName) ? resolveLine(line.text, folder, resolved) : LineForm::None;
        if (form == LineForm::None || resolved != oldPath) {
            if (changed)
                out += line.whole();
            continue;
        }
        if (!changed) {
            out.reserve(bytes.size() + 64);
            out.assign(bytes, 0, at);
            changed = true;
        }
        out += rewriteLine(line.text, form, oldPath, newPath, folder);
        out += line.end;
    }
    if (changed)
        writeFileAtomically(playlist, out);
    return changed;
}

} // namespace playlists

} // namespace tunedeck
