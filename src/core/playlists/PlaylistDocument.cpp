/*
 * Keeps the lines of a playlist file that name no shown song in their place while rows leave,
 * arrive or vanish. A row's SourceLines holds kept lines up to lineStart, the last ownInfo bytes
 * of them being its own "#EXTINF" lines, and then the row's line; doc.trailing holds what follows
 * the last row. The functions here move text between these places, and saveList later writes it
 * out in position order.
 */
#include "playlists/PlaylistDocument.h"

#include "playlists/PlaylistLines.h"
#include "playlists/PlaylistOrder.h"

#include <unordered_set>

namespace tunedeck::playlists {

namespace {

// Puts kept lines in front of those a row already has.
void putBefore(SongRow& row, std::string lines, std::string_view lineEnd) {
    // The new text is complete before source.bytes is replaced, because before() and line() read
    // from it. ownInfo stays right: the text goes in front, and the row's own info lines still end
    // at lineStart.
    if (!row.source)
        row.source = std::make_unique<SourceLines>();
    SourceLines& source = *row.source;
    appendPiece(lines, source.before(), lineEnd);
    const std::size_t lineStart = lines.size();
    lines += source.line();
    source.bytes = std::move(lines);
    source.lineStart = static_cast<std::uint32_t>(lineStart);
}

} // namespace

// Must run while the leaving rows are still in the list, as their places are found by walking it.
// If A and B leave from A, B, C, the lines of A and then B land in front of C's; if C leaves too,
// they land in front of doc.trailing.
void carryKeptLines(const ListView& list, PlaylistDocument& doc, const std::vector<SongRow*>& leaving) {
    bool anyKept = false;
    for (const SongRow* row : leaving)
        if (row->source && row->source->lineStart > row->source->ownInfo)
            anyKept = true;
    if (!anyKept)
        return;
    // Playlist order is key order; a row without a position key (none while a command runs) goes last.
    std::vector<SongRow*> order(static_cast<std::size_t>(list.count()), nullptr);
    std::vector<SongRow*> unplaced;
    for (SongRow* row : list.rows()) {
        const auto at = PlaylistPosition::fromKey(row->key());
        if (at && at->index < list.count() && !order[static_cast<std::size_t>(at->index)])
            order[static_cast<std::size_t>(at->index)] = row;
        else
            unplaced.push_back(row);
    }
    // Positions that no row claimed are dropped, so the walk below meets no null.
    std::erase(order, nullptr);
    order.insert(order.end(), unplaced.begin(), unplaced.end());

    const std::unordered_set<const SongRow*> gone(leaving.begin(), leaving.end());
    std::string carry;
    for (SongRow* row : order) {
        if (gone.count(row) != 0) {
            if (row->source) {
                const SourceLines& lines = *row->source;
                // With lineStart 50 and ownInfo 20, the first 30 bytes are carried and the row's
                // own info lines leave with it.
                appendPiece(carry, lines.before().substr(0, lines.lineStart - lines.ownInfo), doc.lineEnd);
            }
            continue;
        }
        if (carry.empty())
            continue;
        putBefore(*row, std::move(carry), doc.lineEnd);
        // A moved-from string has no guaranteed content, so it is cleared before it collects
        // again.
        carry.clear();
    }
    if (!carry.empty()) {
        appendPiece(carry, doc.trailing, doc.lineEnd);
        doc.trailing = std::move(carry);
    }
}

void appended(PlaylistDocument& doc, const std::string& file, ListView& list, int rowsBefore,
              const std::string& line) {
    if (doc.path.empty() || doc.path != file)
        return;
    // An unchanged count means that addItem made no row, so the line itself is kept.
    if (list.count() == rowsBefore) {
        appendPiece(doc.trailing, line + doc.lineEnd, doc.lineEnd);
        return;
    }
    // Positions count from 0: with 5 rows before, the new row has position 5.
    SongRow* row = list.find(PlaylistPosition{rowsBefore}.key());
    if (row == nullptr || doc.trailing.empty())
        return;
    putBefore(*row, std::move(doc.trailing), doc.lineEnd);
    doc.trailing.clear();
}

void keepRowLines(PlaylistDocument& doc, SongRow& row, const std::string& programLine) {
    if (!row.source)
        row.source = std::make_unique<SourceLines>();
    SourceLines& source = *row.source;
    if (source.line().empty()) {
        appendPiece(source.bytes, programLine, doc.lineEnd);
        source.bytes += doc.lineEnd;
    }
    // With lineStart at the end and ownInfo 0, the row's line and info lines all count as kept, so
    // a later carryKeptLines takes them along.
    source.lineStart = static_cast<std::uint32_t>(source.bytes.size());
    source.ownInfo = 0;
}

} // namespace tunedeck::playlists

namespace tunedeck {

std::string playlistText(const std::vector<std::string>& lines) {
    std::string text;
    std::size_t size = 0;
    // Two bytes more per line for CR LF: "a" and "bc" need 7. An empty line still gives a bare CR
    // LF.
    for (const std::string& line : lines)
        size += line.size() + 2;
    text.reserve(size);
    for (const std::string& line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

} // namespace tunedeck
