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

// The rows of a playlist list in playlist order, which is key order; a row without a position key (none
// while a command runs) goes last.
std::vector<SongRow*> inPlaylistOrder(const ListView& list) {
    std::vector<SongRow*> order(static_cast<std::size_t>(list.count()), nullptr);
    std::vector<SongRow*> unplaced;
    for (SongRow* row : list.rows()) {
        const auto at = PlaylistPosition::fromKey(row->key());
        if (at && at->index < list.count() && !order[static_cast<std::size_t>(at->index)])
            order[static_cast<std::size_t>(at->index)] = row;
        else
            unplaced.push_back(row);
    }
    std::erase(order, nullptr);
    order.insert(order.end(), unplaced.begin(), unplaced.end());
    return order;
}

// How many bytes of a row's lines are kept lines: those before its own "#EXT..." run.
std::size_t keptSize(const SongRow& row) {
    return row.source ? row.source->lineStart - row.source->ownInfo : 0;
}

// Hands the kept lines of the rows in `going` to the row after each, in playlist order, that is not going,
// or to the end of the file. With `trim` the going rows drop them and keep their own run and line.
void handOnKeptLines(const ListView& list, PlaylistDocument& doc, const std::vector<SongRow*>& going,
                     bool trim) {
    bool anyKept = false;
    for (const SongRow* row : going)
        if (keptSize(*row) > 0)
            anyKept = true;
    if (!anyKept)
        return;
    const std::unordered_set<const SongRow*> gone(going.begin(), going.end());
    std::string carry;
    for (SongRow* row : inPlaylistOrder(list)) {
        if (gone.count(row) != 0) {
            if (const std::size_t kept = keptSize(*row); kept > 0) {
                SourceLines& lines = *row->source;
                appendPiece(carry, lines.before().substr(0, kept), doc.lineEnd);
                if (trim) {
                    lines.bytes.erase(0, kept);
                    lines.lineStart -= static_cast<std::uint32_t>(kept);
                }
            }
            continue;
        }
        if (carry.empty())
            continue;
        putBefore(*row, std::move(carry), doc.lineEnd);
        carry.clear();
    }
    if (!carry.empty()) {
        appendPiece(carry, doc.trailing, doc.lineEnd);
        doc.trailing = std::move(carry);
    }
}

} // namespace

void carryKeptLines(const ListView& list, PlaylistDocument& doc, const std::vector<SongRow*>& leaving) {
    handOnKeptLines(list, doc, leaving, false);
}

void keepPlacesForMove(const ListView& list, PlaylistDocument& doc, const std::vector<SongRow*>& moving,
                       SongRow* target, bool beforeTarget) {
    if (moving.empty())
        return;
    handOnKeptLines(list, doc, moving, true);
    if (beforeTarget && target != nullptr)
        keepAboveBlock(doc, *target, *moving.front());
}

void keepAboveBlock(PlaylistDocument& doc, SongRow& target, SongRow& first) {
    const std::size_t kept = keptSize(target);
    if (kept == 0 || &target == &first)
        return;
    SourceLines& lines = *target.source;
    std::string above = lines.bytes.substr(0, kept);
    lines.bytes.erase(0, kept);
    lines.lineStart -= static_cast<std::uint32_t>(kept);
    putBefore(first, std::move(above), doc.lineEnd);
}

void appended(PlaylistDocument& doc, const std::string& file, ListView& list, int rowsBefore,
              const std::string& line, const SourceLines* written) {
    if (doc.path.empty() || doc.path != file)
        return;
    if (list.count() == rowsBefore) {
        if (written) {
            appendPiece(doc.trailing, written->bytes, doc.lineEnd);
            if (doc.trailing.back() != '\n' && doc.trailing.back() != '\r')
                doc.trailing += doc.lineEnd;
        } else {
            appendPiece(doc.trailing, line + doc.lineEnd, doc.lineEnd);
        }
        return;
    }
    SongRow* row = list.find(PlaylistPosition{rowsBefore}.key());
    if (row == nullptr)
        return;
    if (written)
        row->source = std::make_unique<SourceLines>(*written);
    if (doc.trailing.empty())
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
