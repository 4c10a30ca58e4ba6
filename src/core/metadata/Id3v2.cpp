/*
 * Turns an ID3v2.2, 2.3 or 2.4 tag at a file's start into UTF-8 fields. The ten-byte header is
 * checked first and gives version, flags and size; a walk then steps from frame to frame through a
 * fetch callback, which serves either the open file or a copy in memory whose unsynchronisation is
 * already undone. Frames of a wanted field are stripped of their format extras and handed to a
 * collector, which decides which frame wins and decodes it. The text helpers take an encoding
 * number that the frame parsers have already limited to 0 to 3.
 */
#include "metadata/Id3v2.h"

#include "metadata/Cp1252.h"
#include "metadata/FileBytes.h"
#include "metadata/Genres.h"
#include "metadata/Id3v2Bytes.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

namespace tunedeck {

namespace {

using id3v2::be32;
using id3v2::byteAt;
using id3v2::kExtended;
using id3v2::kFooter;
using id3v2::kHeader;
using id3v2::kUnsync;
using id3v2::syncsafe;
using id3v2::validId;

// What is read of an unsynchronised tag, which must be undone as a whole; text frames lie at the front.
constexpr long long kWholeTagLimit = 1 << 20;
// Longer frames are no title or name.
constexpr long long kFrameLimit = 64 * 1024;

// The first value of a text frame.
bool textFrame(std::string_view data, std::string& out) {
    // A refused frame does not settle its field, so a later frame of the same field can still
    // supply it.
    if (data.empty() || byteAt(data, 0) > 3)
        return false;
    const int encoding = static_cast<int>(byteAt(data, 0));
    // id3v2TextEnd counts from the start of `data`, encoding byte included, hence the -1: for 00
    // 'A' 'B' 00 it returns 3 and the text is 2 bytes long.
    out = id3v2Decode(data.substr(1, id3v2TextEnd(data, 1, encoding) - 1), encoding);
    return true;
}

// A comment frame: encoding, language, a description and the text.
bool commentFrame(std::string_view data, std::string& description, std::string& text) {
    // One encoding byte and three language bytes come before the description, which therefore
    // starts at 4.
    if (data.size() < 4 || byteAt(data, 0) > 3)
        return false;
    const int encoding = static_cast<int>(byteAt(data, 0));
    const std::size_t descEnd = id3v2TextEnd(data, 4, encoding);
    description = id3v2Decode(data.substr(4, descEnd - 4), encoding);
    // Without a terminator descEnd is already data.size(), and substr would throw for a start
    // beyond that; held to the size, the text comes out empty.
    const std::size_t from = std::min(data.size(), descEnd + id3v2TerminatorSize(encoding));
    text = id3v2Decode(data.substr(from, id3v2TextEnd(data, from, encoding) - from), encoding);
    return true;
}

// The first `n` characters of a UTF-8 text (a lead byte starts each).
std::string firstCharacters(const std::string& text, std::size_t n) {
    std::size_t end = 0;
    for (std::size_t count = 0; end < text.size(); ++end) {
        // The count moves at lead bytes only, so with n = 4 the loop stops at the fifth lead byte
        // and the fourth character keeps its continuation bytes.
        if ((static_cast<unsigned char>(text[end]) & 0xC0) != 0x80 && count++ == n)
            break;
    }
    return text.substr(0, end);
}

// The values index Collected::seen, so a new one needs a place there too.
enum class Field { None, Title, Artist, Album, Year, Comment, Track, Genre };

Field fieldOf(std::string_view id) {
    static constexpr struct {
        std::string_view id;
        Field field;
    } kIds[] = {
        {"TIT2", Field::Title}, {"TT2", Field::Title},    {"TPE1", Field::Artist}, {"TP1", Field::Artist},
        {"TALB", Field::Album}, {"TAL", Field::Album},    {"TYER", Field::Year},   {"TDRC", Field::Year},
        {"TYE", Field::Year},   {"COMM", Field::Comment}, {"COM", Field::Comment}, {"TRCK", Field::Track},
        {"TRK", Field::Track},  {"TCON", Field::Genre},   {"TCO", Field::Genre},
    };
    for (const auto& k : kIds)
        if (k.id == id)
            return k.field;
    return Field::None;
}

// Keeps the first readable frame of a field, except that a plain comment replaces a described one.
// It writes through a reference, so the tag must outlive it.
struct Collected {
    Id3v2Tag& tag;
    bool seen[8] = {};
    bool commentFinal = false;

    void take(Field field, std::string_view data) {
        const auto index = static_cast<std::size_t>(field);
        std::string text;
        if (field == Field::Comment) {
            // iTunes and others keep data in described comments; the plain one is the user's.
            std::string description;
            if (commentFinal || !commentFrame(data, description, text))
                return;
            // With comments described, described, plain in that order, the first is kept for the
            // time being, the second is ignored, and the plain one replaces the first and closes
            // the field.
            if (description.empty() || !seen[index]) {
                tag.comment = text;
                seen[index] = true;
                commentFinal = description.empty();
            }
            return;
        }
        if (seen[index] || !textFrame(data, text))
            return;
        // Set before the value is looked at: an empty text or an unusable track number still
        // settles the field.
        seen[index] = true;
        switch (field) {
        case Field::Title:
            tag.title = text;
            break;
        case Field::Artist:
            tag.artist = text;
            break;
        case Field::Album:
            tag.album = text;
            break;
        case Field::Year:
            tag.year = firstCharacters(text, 4);
            break;
        case Field::Track: {
            int n = 0;
            // Parsing stops at the first character that is no digit. Empty text, "300" and a
            // number too large for int all end as 0.
            const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
            (void)end;
            tag.track = error == std::errc() && n > 0 && n <= 255 ? n : 0;
            break;
        }
        case Field::Genre:
            parseGenre(text, tag.genre, tag.genreName);
            break;
        default:
            break;
        }
    }
};

// Walks the frames of a tag body of `size` bytes that `fetch(pos, n)` gives.
template <class Fetch>
void walkFrames(int version, unsigned flags, long long size, Fetch fetch, Collected& out) {
    // Positions count from the first byte after the tag header, not from the file's start.
    long long pos = 0;
    if ((flags & kExtended) && version >= 3) {
        const std::string_view ext = fetch(0, 4);
        if (ext.size() < 4)
            return;
        // 2.3 counts the bytes after the size; 2.4 counts the whole header, syncsafe.
        const long long extSize = version == 3 ? static_cast<long long>(be32(ext, 0)) + 4 : syncsafe(ext, 0);
        // The lower bound also catches the -1 of a bad syncsafe size. In 2.3 a stored 6 becomes
        // 10, so the first frame is looked for at 10.
        if (extSize < 4 || extSize > size)
            return;
        pos = extSize;
    }
    const std::size_t headerSize = version == 2 ? 6 : 10;
    const std::size_t idSize = version == 2 ? 3 : 4;
    while (pos + static_cast<long long>(headerSize) <= size) {
        // Copied, because the format byte and id are still needed after later fetches, whatever
        // buffer those use.
        const std::string head(fetch(pos, headerSize));
        if (head.size() < headerSize || !validId(std::string_view(head).substr(0, idSize)))
            return; // padding, or bytes that are no frame
        // The syncsafe bytes 00 00 02 01 mean 2 * 128 + 1 = 257. In 00 00 00 C8 a top bit is set,
        // so syncsafe gives -1 and the size is read as plain 200.
        long long frameSize;
        if (version == 2)
            frameSize = byteAt(head, 3) << 16 | byteAt(head, 4) << 8 | byteAt(head, 5);
        else if (version == 3)
            frameSize = be32(head, 4);
        else if (frameSize = syncsafe(head, 4); frameSize < 0)
            frameSize = be32(head, 4); // some writers put plain sizes into 2.4 tags
        const long long dataAt = pos + static_cast<long long>(headerSize);
        if (frameSize > size - dataAt)
            return; // a frame larger than the tag: what follows cannot be trusted
        // Moved on before any `continue` below, so that a skipped frame still leads to the next
        // one.
        pos = dataAt + frameSize;
        const Field field = fieldOf(std::string_view(head).substr(0, idSize));
        // Decided from the header alone, so the data of pictures and other unwanted frames is not
        // fetched.
        if (field == Field::None || frameSize == 0 || frameSize > kFrameLimit)
            continue;
        std::string data(fetch(dataAt, static_cast<std::size_t>(frameSize)));
        if (version >= 3) {
            const unsigned format = byteAt(head, 9);
            const bool compressed = version == 3 ? (format & 0x80) : (format & 0x08);
            const bool encrypted = version == 3 ? (format & 0x40) : (format & 0x04);
            if (compressed || encrypted)
                continue;
            // These extra bytes stand before the encoding byte and must go first. A 2.4 format of
            // 0x41 has both, so 5 bytes are dropped.
            std::size_t skip = 0;
            if (format & (version == 3 ? 0x20 : 0x40))
                skip += 1; // group identifier
            if (version == 4 && (format & 0x01))
                skip += 4; // data length indicator
            if (skip > data.size())
                continue;
            data.erase(0, skip);
            // Only 2.4 is undone here, frame by frame; for older versions readId3v2 has done it
            // for the whole body, and a second pass would drop real zero bytes.
            if (version == 4 && ((format & 0x02) || (flags & kUnsync)))
                data = id3v2Resync(data);
        }
        out.take(field, data);
    }
}

} // namespace

std::string id3v2Resync(std::string_view data) {
    std::string out;
    out.reserve(data.size());
    for (std::size_t i = 0; i < data.size(); ++i) {
        out += data[i];
        // Just one zero is skipped for an FF: FF 00 00 becomes FF 00. An FF at the very end stays.
        if (static_cast<unsigned char>(data[i]) == 0xFF && i + 1 < data.size() && data[i + 1] == '\0')
            ++i;
    }
    return out;
}

std::size_t id3v2TextEnd(std::string_view data, std::size_t from, int encoding) {
    if (encoding == 1 || encoding == 2) {
        // Steps by whole units from `from`. In little-endian 41 00 00 01 the two zeros in the
        // middle belong to different characters and end nothing.
        for (std::size_t i = from; i + 1 < data.size(); i += 2)
            if (data[i] == '\0' && data[i + 1] == '\0')
                return i;
        return data.size();
    }
    const std::size_t zero = data.find('\0', from);
    return zero == std::string_view::npos ? data.size() : zero;
}

std::size_t id3v2TerminatorSize(int encoding) {
    return encoding == 1 || encoding == 2 ? 2 : 1;
}

std::string id3v2Decode(std::string_view bytes, int encoding) {
    switch (encoding) {
    case 0:
        // Latin-1 by the standard; taggers of this code page's home write Windows-1252, its superset in
        // every printable character.
        return cp1252ToUtf8(bytes);
    case 1: {
        // Text without a mark is taken as little-endian; a mark is removed so that it does not
        // become a character of the text.
        ByteOrder order = ByteOrder::LittleEndian;
        if (bytes.size() >= 2 && byteAt(bytes, 0) == 0xFE && byteAt(bytes, 1) == 0xFF) {
            order = ByteOrder::BigEndian;
            bytes.remove_prefix(2);
        } else if (bytes.size() >= 2 && byteAt(bytes, 0) == 0xFF && byteAt(bytes, 1) == 0xFE) {
            bytes.remove_prefix(2);
        }
        return utf16ToUtf8(bytes, order);
    }
    case 2:
        return utf16ToUtf8(bytes, ByteOrder::BigEndian);
    default:
        // Bytes labelled UTF-8 that are not valid UTF-8 are read as Windows-1252, so the result is
        // still usable text.
        return isUtf8(bytes) ? std::string(bytes) : cp1252ToUtf8(bytes);
    }
}

long long id3v2Size(std::string_view head) {
    if (head.size() < kHeader || head.substr(0, 3) != "ID3" || byteAt(head, 3) == 0xFF ||
        byteAt(head, 4) == 0xFF)
        return 0;
    // Size bytes 00 00 0F 76 give 15 * 128 + 118 = 2038, so the tag takes 2048 bytes, or 2058 with
    // a footer.
    const long long size = syncsafe(head, 6);
    if (size < 0)
        return 0;
    const bool footer = byteAt(head, 3) >= 4 && (byteAt(head, 5) & kFooter);
    return static_cast<long long>(kHeader) + size + (footer ? 10 : 0);
}

bool readId3v2(FileBytes& file, Id3v2Tag& tag) {
    const std::string head(file.at(0, kHeader));
    const long long whole = id3v2Size(head);
    if (whole == 0 || whole > file.size())
        return false;
    const int version = static_cast<int>(byteAt(head, 3));
    const unsigned flags = byteAt(head, 5);
    // 2.2's compression was never defined, so such a tag cannot be read.
    if (version < 2 || version > 4 || (version == 2 && (flags & 0x40)))
        return false;
    // Cannot be -1 here, since id3v2Size returns 0 for such a header.
    const long long size = syncsafe(head, 6);
    tag = Id3v2Tag{};
    Collected out{tag};
    // Before 2.4 the frame sizes count the bytes after undoing, so the body is undone first and
    // its new length bounds the walk. Frames beyond kWholeTagLimit are not seen.
    if (version < 4 && (flags & kUnsync)) {
        const std::string body = id3v2Resync(std::string(file.at(
            static_cast<long long>(kHeader), static_cast<std::size_t>(std::min(size, kWholeTagLimit)))));
        const std::string_view view(body);
        walkFrames(
            version, flags, static_cast<long long>(body.size()),
            [&](long long pos, std::size_t n) {
                // substr throws for a start past the end; a request that runs over the end just
                // comes back shorter.
                return view.substr(
                    static_cast<std::size_t>(std::min<long long>(pos, static_cast<long long>(view.size()))),
                    n);
            },
            out);
    } else {
        walkFrames(
            version, flags, size,
            [&](long long pos, std::size_t n) { return file.at(static_cast<long long>(kHeader) + pos, n); },
            out);
    }
    return true;
}

bool readId3v2(const std::string& filename, Id3v2Tag& tag) {
    FileBytes file(filename);
    return readId3v2(file, tag);
}

// Ends with a table number and that table's name, or with -1 and a free name, which may be empty.
// "(17)Rock" gives 17 and the table's name for it; "(RX)" gives -1 and "Remix".
void parseGenre(std::string_view text, int& number, std::string& name) {
    number = -1;
    name.clear();
    auto fromTable = [](int n) { return n >= 0 && n < static_cast<int>(kGenreNames.size()); };
    auto digits = [](std::string_view s, int& n) {
        // Three digits at most, so the conversion cannot overflow.
        if (s.empty() || s.size() > 3 ||
            !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return false;
        std::from_chars(s.data(), s.data() + s.size(), n);
        return true;
    };
    // "(17)", "(17)Rock", "(RX)", "((text": numbers in brackets first, then an optional text.
    int reference = -1;
    std::string_view special;
    // A bracket holding anything else, as in "(live) set", ends the loop and stays part of the
    // name. Of several numbers the first counts: "(4)(17)" gives 4.
    while (text.size() >= 2 && text[0] == '(' && text[1] != '(') {
        const std::size_t close = text.find(')');
        if (close == std::string_view::npos)
            break;
        const std::string_view inside = text.substr(1, close - 1);
        int n = -1;
        if (digits(inside, n)) {
            if (reference < 0)
                reference = n;
        } else if (inside == "RX") {
            special = "Remix";
        } else if (inside == "CR") {
            special = "Cover";
        } else {
            break;
        }
        text.remove_prefix(close + 1);
    }
    // A doubled bracket stands for a literal one: "((text" becomes "(text".
    if (text.substr(0, 2) == "((")
        text.remove_prefix(1);
    int n = -1;
    // Clearing the text keeps a bare number outside the table from turning into a name.
    if (reference < 0 && digits(text, n)) {
        reference = n;
        text = {};
    }
    // A number in the table comes first, then the text, then the remix or cover mark; a number
    // outside the table lets the text decide.
    if (fromTable(reference)) {
        number = reference;
    } else if (!text.empty()) {
        if (const int known = genreNumber(text); fromTable(known))
            number = known;
        if (number < 0)
            name = text;
    } else if (!special.empty()) {
        name = special;
    }
    if (number >= 0)
        name = kGenreNames[static_cast<std::size_t>(number)];
}

} // namespace tunedeck
