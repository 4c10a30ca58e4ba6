#include "metadata/Id3v2Writer.h"

#include "metadata/Genres.h"
#include "metadata/Id3v2.h"
#include "metadata/Id3v2Bytes.h"
#include "platform/AppError.h"
#include "platform/AtomicFile.h"
#include "platform/FileOps.h"
#include "util/Fd.h"
#include "util/WholeFile.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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

// 2.3 frame format flags: compressed, encrypted; 2.4: compressed, encrypted, unsynchronised.
constexpr unsigned kV3Hidden = 0xC0, kV4Hidden = 0x0C, kV4Unsync = 0x02, kV4Group = 0x40, kV4Length = 0x01;
constexpr unsigned kV3Group = 0x20;

std::string putBe32(std::uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
            static_cast<char>(v)};
}

std::string putSyncsafe(std::uint32_t v) {
    return {static_cast<char>((v >> 21) & 0x7F), static_cast<char>((v >> 14) & 0x7F),
            static_cast<char>((v >> 7) & 0x7F), static_cast<char>(v & 0x7F)};
}

// Puts a zero byte after every FF that a reader could take for the start of a frame sync or that ends
// the data, so that undoing it gives the bytes back.
std::string unsynchronise(std::string_view data) {
    std::string out;
    out.reserve(data.size() + data.size() / 64);
    for (std::size_t i = 0; i < data.size(); ++i) {
        out += data[i];
        if (byteAt(data, i) == 0xFF &&
            (i + 1 == data.size() || (byteAt(data, i + 1) & 0xE0) == 0xE0 || data[i + 1] == '\0'))
            out += '\0';
    }
    return out;
}

// --- Text ------------------------------------------------------------------------------------------------

// The code points of a UTF-8 text; a byte that starts no well-formed sequence stands for U+FFFD.
std::vector<char32_t> codePoints(std::string_view text) {
    std::vector<char32_t> out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const unsigned lead = byteAt(text, i);
        std::size_t n = lead < 0x80                    ? 1
                        : lead >= 0xC2 && lead <= 0xDF ? 2
                        : lead >= 0xE0 && lead <= 0xEF ? 3
                        : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                       : 0;
        char32_t c = n == 1 ? lead : n == 2 ? lead & 0x1F : n == 3 ? lead & 0x0F : lead & 0x07;
        bool ok = n > 0 && i + n <= text.size();
        for (std::size_t k = 1; ok && k < n; ++k) {
            const unsigned b = byteAt(text, i + k);
            ok = (b & 0xC0) == 0x80;
            c = c << 6 | (b & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are no characters.
        if (ok && ((n == 3 && c < 0x800) || (n == 4 && (c < 0x10000 || c > 0x10FFFF)) ||
                   (c >= 0xD800 && c <= 0xDFFF)))
            ok = false;
        if (!ok) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(c);
        i += n;
    }
    return out;
}

// Latin-1 holds a text when its bytes read back as the same text here and elsewhere: the reader here
// takes 80..9F as Windows-1252, other readers as controls, so those are left out.
bool latin1Holds(std::string_view text) {
    for (const char32_t c : codePoints(text))
        if (c > 0xFF || (c >= 0x80 && c < 0xA0))
            return false;
    return true;
}

enum class Order { Little, Big };

std::string encode(std::string_view text, int encoding, Order order = Order::Little) {
    if (encoding == 3)
        return std::string(text);
    std::string out;
    if (encoding == 0) {
        for (const char32_t c : codePoints(text))
            out += static_cast<char>(c <= 0xFF ? c : '?');
        return out;
    }
    const bool big = encoding == 2 || order == Order::Big;
    if (encoding == 1)
        out += big ? "\xFE\xFF" : "\xFF\xFE";
    auto unit = [&](char32_t u) {
        const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
        out += big ? hi : lo;
        out += big ? lo : hi;
    };
    for (const char32_t c : codePoints(text)) {
        if (c >= 0x10000) {
            unit(0xD800 + ((c - 0x10000) >> 10));
            unit(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            unit(c);
        }
    }
    return out;
}

// The encoding a frame gets: its old one (-1 for a new frame) where that holds every text, else the
// version's encoding for any text.
int chooseEncoding(int old, int version, std::initializer_list<std::string_view> texts) {
    const bool latin1 = std::all_of(texts.begin(), texts.end(), latin1Holds);
    if (old == 1 || old == 2 || old == 3 || (old == 0 && latin1) || (old < 0 && latin1))
        return old < 0 ? 0 : old;
    return version == 4 ? 3 : 1;
}

// The byte order of the first UTF-16 text in `bytes` that starts with a mark.
Order orderOf(std::string_view bytes) {
    return bytes.size() >= 2 && byteAt(bytes, 0) == 0xFE && byteAt(bytes, 1) == 0xFF ? Order::Big
                                                                                     : Order::Little;
}

// --- The old tag -------------------------------------------------------------------------------------------

struct Frame {
    std::string id;
    std::string header; // as the file has it (2.3 and 2.4), or made for a 2.2 frame renamed
    std::string data;   // as stored, after the tag's own unsynchronisation is undone (2.2, 2.3)

    unsigned format() const { return byteAt(header, 9); }
};

struct OldTag {
    int version = 0; // of the tag as written: 2.2 comes out as 3
    bool upgraded = false;
    unsigned flags = 0;
    bool footer = false;
    bool plainSizes = false; // a 2.4 tag whose writer put plain sizes into its frame headers
    long long size = 0;      // the header's size: extended header, frames and padding
    long long whole = 0;     // what the tag takes of the file
    std::string extended;    // as stored, without its padding size brought up to date
    std::vector<Frame> frames;
};

// 2.2 frame names and the 2.3 names of the same frames; one not here has no 2.3 form and is dropped.
constexpr struct {
    std::string_view v22, v23;
} kRenames[] = {
    {"TT1", "TIT1"}, {"TT2", "TIT2"}, {"TT3", "TIT3"}, {"TP1", "TPE1"}, {"TP2", "TPE2"}, {"TP3", "TPE3"},
    {"TP4", "TPE4"}, {"TCM", "TCOM"}, {"TXT", "TEXT"}, {"TLA", "TLAN"}, {"TCO", "TCON"}, {"TAL", "TALB"},
    {"TPA", "TPOS"}, {"TRK", "TRCK"}, {"TRC", "TSRC"}, {"TYE", "TYER"}, {"TDA", "TDAT"}, {"TIM", "TIME"},
    {"TRD", "TRDA"}, {"TMT", "TMED"}, {"TFT", "TFLT"}, {"TBP", "TBPM"}, {"TCR", "TCOP"}, {"TPB", "TPUB"},
    {"TEN", "TENC"}, {"TSS", "TSSE"}, {"TOF", "TOFN"}, {"TLE", "TLEN"}, {"TSI", "TSIZ"}, {"TDY", "TDLY"},
    {"TKE", "TKEY"}, {"TOT", "TOAL"}, {"TOA", "TOPE"}, {"TOL", "TOLY"}, {"TOR", "TORY"}, {"TXX", "TXXX"},
    {"WAF", "WOAF"}, {"WAR", "WOAR"}, {"WAS", "WOAS"}, {"WCM", "WCOM"}, {"WCP", "WCOP"}, {"WPB", "WPUB"},
    {"WXX", "WXXX"}, {"IPL", "IPLS"}, {"ETC", "ETCO"}, {"MLL", "MLLT"}, {"STC", "SYTC"}, {"ULT", "USLT"},
    {"SLT", "SYLT"}, {"COM", "COMM"}, {"RVA", "RVAD"}, {"EQU", "EQUA"}, {"REV", "RVRB"}, {"GEO", "GEOB"},
    {"CNT", "PCNT"}, {"POP", "POPM"}, {"BUF", "RBUF"}, {"CRA", "AENC"}, {"UFI", "UFID"}, {"TCP", "TCMP"},
    {"TST", "TSOT"}, {"TSP", "TSOP"}, {"TSA", "TSOA"}, {"TS2", "TSO2"}, {"TSC", "TSOC"}, {"PIC", "APIC"},
};

std::string makeHeader(std::string_view id, std::size_t size, int version, bool plainSizes, unsigned status,
                       unsigned format) {
    const auto n = static_cast<std::uint32_t>(size);
    return std::string(id) + (version == 4 && !plainSizes ? putSyncsafe(n) : putBe32(n)) +
           static_cast<char>(status) + static_cast<char>(format);
}

// 2.2's PIC names its image by a three-letter format; 2.3's APIC by a media type.
std::string picToApic(std::string_view data) {
    if (data.size() < 5)
        return std::string(data);
    std::string format(data.substr(1, 3));
    std::transform(format.begin(), format.end(), format.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    const std::string mime = format == "jpg" ? "image/jpeg" : format == "-->" ? "-->" : "image/" + format;
    return std::string(data.substr(0, 1)) + mime + '\0' + std::string(data.substr(4));
}

// Reads the tag `head` begins with; the status says why not when it cannot.
Id3v2Written parseOld(std::string_view head, OldTag& old) {
    old.whole = id3v2Size(head);
    if (old.whole == 0)
        return Id3v2Written::NoTag;
    if (old.whole > static_cast<long long>(head.size()))
        return Id3v2Written::Unsupported; // a size past the file's end: what it holds is not known
    const int version = static_cast<int>(byteAt(head, 3));
    old.flags = byteAt(head, 5);
    if (version < 2 || version > 4 || (version == 2 && (old.flags & 0x40)))
        return Id3v2Written::Unsupported;
    old.size = syncsafe(head, 6);
    old.footer = version == 4 && (old.flags & kFooter);
    std::string body(head.substr(kHeader, static_cast<std::size_t>(old.size)));
    if (version < 4 && (old.flags & kUnsync))
        body = id3v2Resync(body);
    old.version = version == 2 ? 3 : version;
    old.upgraded = version == 2;

    std::size_t pos = 0;
    if ((old.flags & kExtended) && version >= 3) {
        if (body.size() < 4)
            return Id3v2Written::Unsupported;
        const long long extSize =
            version == 3 ? static_cast<long long>(be32(body, 0)) + 4 : syncsafe(body, 0);
        if (extSize < 6 || extSize > static_cast<long long>(body.size()))
            return Id3v2Written::Unsupported;
        old.extended = body.substr(0, static_cast<std::size_t>(extSize));
        pos = static_cast<std::size_t>(extSize);
    }
    const std::size_t headerSize = version == 2 ? 6 : 10;
    const std::size_t idSize = version == 2 ? 3 : 4;
    while (pos + headerSize <= body.size()) {
        const std::string_view h = std::string_view(body).substr(pos, headerSize);
        if (!validId(h.substr(0, idSize)))
            break; // padding, or bytes that are no frame: the reader stops here too
        long long size;
        if (version == 2) {
            size = byteAt(h, 3) << 16 | byteAt(h, 4) << 8 | byteAt(h, 5);
        } else if (version == 3) {
            size = be32(h, 4);
        } else if (size = syncsafe(h, 4); size < 0) {
            size = be32(h, 4);
            old.plainSizes = true;
        }
        if (size > static_cast<long long>(body.size() - pos - headerSize))
            break;
        Frame f;
        f.data = body.substr(pos + headerSize, static_cast<std::size_t>(size));
        pos += headerSize + static_cast<std::size_t>(size);
        if (version == 2) {
            const auto rename = std::find_if(std::begin(kRenames), std::end(kRenames),
                                             [&](const auto& r) { return r.v22 == h.substr(0, 3); });
            if (rename == std::end(kRenames))
                continue;
            f.id = rename->v23;
            if (f.id == "APIC")
                f.data = picToApic(f.data);
            f.header = makeHeader(f.id, f.data.size(), 3, false, 0, 0);
        } else {
            f.id = h.substr(0, 4);
            f.header = h;
        }
        old.frames.push_back(std::move(f));
    }
    return Id3v2Written::InPlace;
}

// What a frame holds once its own format is undone; nullopt for a compressed or encrypted one.
std::optional<std::string> content(const Frame& f, const OldTag& old) {
    const unsigned format = f.format();
    if (old.upgraded)
        return f.data;
    if (format & (old.version == 3 ? kV3Hidden : kV4Hidden))
        return std::nullopt;
    std::size_t skip = 0;
    if (format & (old.version == 3 ? kV3Group : kV4Group))
        skip += 1;
    if (old.version == 4 && (format & kV4Length))
        skip += 4;
    if (skip > f.data.size())
        return std::nullopt;
    std::string data = f.data.substr(skip);
    if (old.version == 4 && ((format & kV4Unsync) || (old.flags & kUnsync)))
        data = id3v2Resync(data);
    return data;
}

// --- The edit ----------------------------------------------------------------------------------------------

class Editor {
public:
    explicit Editor(OldTag& old) : old_(old) {}

    // The frame the reader takes for one of `ids`: the first that can be read.
    Frame* find(std::initializer_list<std::string_view> ids) {
        Frame* first = nullptr;
        for (Frame& f : old_.frames) {
            if (std::find(ids.begin(), ids.end(), f.id) == ids.end())
                continue;
            if (content(f, old_))
                return &f;
            if (!first)
                first = &f;
        }
        return first;
    }

    // The user's comment: the first without a description. Described ones hold other programs' data
    // (iTunNORM and the like) and are left alone.
    Frame* findComment() {
        for (Frame& f : old_.frames) {
            if (f.id != "COMM")
                continue;
            const auto data = content(f, old_);
            if (!data || data->size() < 4 || byteAt(*data, 0) > 3)
                continue;
            // A UTF-16 description may be empty and still hold its byte order mark.
            const int encoding = static_cast<int>(byteAt(*data, 0));
            const std::size_t end = id3v2TextEnd(*data, 4, encoding);
            if (id3v2Decode(std::string_view(*data).substr(4, end - 4), encoding).empty())
                return &f;
        }
        return nullptr;
    }

    // The frame's text and encoding as stored; -1 for none that can be read.
    int textOf(const Frame* f, std::string& text, Order& order) {
        text.clear();
        order = Order::Little;
        if (!f)
            return -1;
        const auto data = content(*f, old_);
        if (!data || data->empty() || byteAt(*data, 0) > 3)
            return -1;
        const int encoding = static_cast<int>(byteAt(*data, 0));
        const std::string_view bytes = std::string_view(*data).substr(1);
        order = orderOf(bytes);
        text = id3v2Decode(bytes.substr(0, id3v2TextEnd(*data, 1, encoding) - 1), encoding);
        return encoding;
    }

    void setText(std::initializer_list<std::string_view> ids, std::string_view newId,
                 const std::string& text) {
        Frame* f = find(ids);
        if (text.empty()) {
            if (f)
                remove(f);
            return;
        }
        std::string current;
        Order order;
        const int old = textOf(f, current, order);
        if (old >= 0 && current == text)
            return; // the frame stays as it is, terminator and all
        const int encoding = chooseEncoding(old, old_.version, {text});
        put(f, f ? std::string_view(f->id) : newId,
            static_cast<char>(encoding) + encode(text, encoding, order));
    }

    void setYear(const std::string& year) {
        Frame* f = find({old_.version == 4 ? "TDRC" : "TYER", "TYER", "TDRC"});
        std::string current;
        Order order;
        textOf(f, current, order);
        // A date keeps its month and day when only its year is retyped.
        std::string text = year;
        const auto digit = [](char c) { return c >= '0' && c <= '9'; };
        if (characters(year) == 4 && current.size() > 5 && current[4] == '-' &&
            std::all_of(current.begin(), current.begin() + 4, digit))
            text = year + current.substr(4);
        setText({f ? std::string_view(f->id) : std::string_view()}, old_.version == 4 ? "TDRC" : "TYER",
                text);
    }

    void setTrack(int track) {
        Frame* f = find({"TRCK"});
        if (track <= 0) {
            if (f)
                remove(f);
            return;
        }
        std::string current;
        Order order;
        textOf(f, current, order);
        const std::size_t slash = current.find('/');
        setText({"TRCK"}, "TRCK",
                std::to_string(track) + (slash == std::string::npos ? std::string() : current.substr(slash)));
    }

    void setComment(const std::string& text) {
        Frame* f = findComment();
        std::string language = "eng";
        std::string description;
        int old = -1;
        Order order = Order::Little;
        if (const std::optional<std::string> found = f ? content(*f, old_) : std::nullopt; found) {
            const std::string_view data = *found;
            old = static_cast<int>(byteAt(data, 0));
            language = std::string(data.substr(1, 3));
            const std::size_t end = id3v2TextEnd(data, 4, old);
            order = orderOf(data.substr(4));
            description = id3v2Decode(data.substr(4, end - 4), old);
            const std::size_t from = std::min(data.size(), end + id3v2TerminatorSize(old));
            if (id3v2Decode(data.substr(from, id3v2TextEnd(data, from, old) - from), old) == text)
                return;
        }
        const int encoding = chooseEncoding(old, old_.version, {text, description});
        const std::string terminator(id3v2TerminatorSize(encoding), '\0');
        put(f, "COMM",
            static_cast<char>(encoding) + language + encode(description, encoding, order) + terminator +
                encode(text, encoding, order));
    }

private:
    static std::size_t characters(std::string_view text) {
        return static_cast<std::size_t>(std::count_if(
            text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
    }

    void remove(Frame* f) { old_.frames.erase(old_.frames.begin() + (f - old_.frames.data())); }

    // Replaces the frame (its status flags kept) or adds one after the others.
    void put(Frame* f, std::string_view id, std::string data) {
        unsigned format = 0;
        if (old_.version == 4 && (old_.flags & kUnsync)) {
            data = unsynchronise(data);
            format = kV4Unsync;
        }
        Frame made;
        made.id = id;
        made.header =
            makeHeader(id, data.size(), old_.version, old_.plainSizes, f ? byteAt(f->header, 8) : 0, format);
        made.data = std::move(data);
        if (f)
            *f = std::move(made);
        else
            old_.frames.push_back(std::move(made));
    }

    OldTag& old_;
};

// The tag's bytes: header, extended header, frames, `padding` zero bytes and the footer.
std::string assemble(const OldTag& old, long long padding) {
    unsigned flags = old.flags;
    if (old.version == 3 || old.upgraded)
        flags &= ~kUnsync;
    std::string extended = old.extended;
    if (!extended.empty()) {
        const bool crc = old.version == 3 ? (byteAt(extended, 4) & 0x80) != 0
                                          : extended.size() >= 6 && (byteAt(extended, 5) & 0x20) != 0;
        if (crc) {
            extended.clear();
        } else if (old.version == 3 && extended.size() >= 10) {
            extended.replace(6, 4, putBe32(static_cast<std::uint32_t>(padding)));
        }
    }
    if (extended.empty())
        flags &= ~kExtended;
    std::string body = extended;
    for (const Frame& f : old.frames) {
        body += f.header;
        body += f.data;
    }
    body.append(static_cast<std::size_t>(padding), '\0');
    const std::string size = putSyncsafe(static_cast<std::uint32_t>(body.size()));
    std::string out =
        std::string("ID3") + static_cast<char>(old.version) + '\0' + static_cast<char>(flags) + size;
    out += body;
    if (old.footer)
        out += std::string("3DI") + static_cast<char>(old.version) + '\0' + static_cast<char>(flags) + size;
    return out;
}

} // namespace

Id3v2Rebuild rebuildId3v2(std::string_view head, const Id3v2Edit& changed) {
    Id3v2Rebuild result;
    OldTag old;
    result.status = parseOld(head, old);
    result.oldSize = old.whole;
    if (result.status != Id3v2Written::InPlace)
        return result;
    const std::string before = assemble(old, 0);

    Editor edit(old);
    if (changed.title)
        edit.setText({"TIT2"}, "TIT2", *changed.title);
    if (changed.artist)
        edit.setText({"TPE1"}, "TPE1", *changed.artist);
    if (changed.album)
        edit.setText({"TALB"}, "TALB", *changed.album);
    if (changed.year)
        edit.setYear(*changed.year);
    if (changed.comment)
        edit.setComment(*changed.comment);
    if (changed.genre)
        edit.setText({"TCON"}, "TCON", *changed.genre);
    if (changed.track)
        edit.setTrack(*changed.track);

    const std::string after = assemble(old, 0);
    // Both are 2.3 for a 2.2 tag, so a 2.2 tag is upgraded only when something in it changes.
    if (after == before) {
        result.status = Id3v2Written::Unchanged;
        return result;
    }
    // A tag with a footer has no padding, so it stays in place only at its old size exactly.
    const long long room = old.whole - static_cast<long long>(after.size());
    if (room == 0 || (room > 0 && !old.footer)) {
        result.tag = assemble(old, room);
        return result;
    }
    result.status = Id3v2Written::Rewritten;
    result.tag = assemble(old, old.footer ? 0 : kFreshPadding);
    return result;
}

Id3v2Written writeId3v2Fields(const std::string& path, const Id3v2Edit& changed, const FileIdentity* expected,
                              FileIdentity* after) {
    Fd file(openExisting(path, O_RDWR));
    if (expected) {
        const auto now = identityOf(file.get());
        if (!now)
            throw AppError::fromErrno(errno);
        if (*now != *expected)
            return Id3v2Written::Changed;
    }
    const long long size = fileSize(file);
    char header[kHeader];
    if (size < static_cast<long long>(kHeader) || !preadAll(file.get(), header, kHeader, 0))
        return Id3v2Written::NoTag;
    const long long whole = id3v2Size(std::string_view(header, kHeader));
    if (whole == 0)
        return Id3v2Written::NoTag;
    if (whole > size)
        return Id3v2Written::Unsupported;
    if (changed.empty())
        return Id3v2Written::Unchanged;

    std::string head(static_cast<std::size_t>(whole), '\0');
    if (!preadAll(file.get(), head.data(), head.size(), 0))
        throw AppError::fromErrno(errno);
    Id3v2Rebuild rebuilt = rebuildId3v2(head, changed);
    if (rebuilt.status == Id3v2Written::InPlace) {
        // The audio behind the tag is not touched: one write of the tag's own bytes.
        if (!pwriteAll(file.get(), rebuilt.tag.data(), rebuilt.tag.size(), 0))
            throw AppError::fromErrno(errno);
        if (flushToDisk(file.get()) != 0) {
            const int error = errno;
            throw WriteNotConfirmed(error, AppError::fromErrno(error).what());
        }
        if (after)
            if (const auto now = identityOf(file.get()))
                *after = *now;
        if (!file.close())
            throw AppError::fromErrno(errno);
        return rebuilt.status;
    }
    if (rebuilt.status != Id3v2Written::Rewritten)
        return rebuilt.status;

    // The new file in one buffer, the audio read straight into it after the new tag.
    std::string bytes = std::move(rebuilt.tag);
    const std::size_t tagSize = bytes.size();
    bytes.resize(tagSize + static_cast<std::size_t>(size - whole));
    if (size > whole && !preadAll(file.get(), bytes.data() + tagSize, bytes.size() - tagSize, whole))
        throw AppError::fromErrno(errno);
    file = Fd();
    writeFileAtomically(path, bytes);
    if (after)
        if (const auto now = identityOf(path))
            *after = *now;
    return Id3v2Written::Rewritten;
}

std::string id3v2GenreText(int number) {
    if (number < 0 || number >= static_cast<int>(kAllGenreNames.size()))
        return {};
    return std::string(kAllGenreNames[static_cast<std::size_t>(number)]);
}

} // namespace tunedeck
