#include "playlists/LineMerge.h"

#include "playlists/PlaylistLines.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <unordered_set>

namespace tunedeck::playlists {

namespace {

std::string_view textOf(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    return line;
}

std::string_view endOf(std::string_view line) {
    return line.substr(textOf(line).size());
}

// The lines of a stretch as their texts' hashes, so that most comparisons in the search are of two numbers.
struct Keyed {
    std::vector<std::string_view> text;
    std::vector<std::size_t> hash;

    Keyed(const std::vector<std::string_view>& lines, int from, int to) {
        text.reserve(static_cast<std::size_t>(to - from));
        hash.reserve(static_cast<std::size_t>(to - from));
        for (int i = from; i < to; ++i) {
            text.push_back(textOf(lines[static_cast<std::size_t>(i)]));
            hash.push_back(std::hash<std::string_view>{}(text.back()));
        }
    }
};

bool same(const Keyed& a, int i, const Keyed& b, int j) {
    return a.hash[static_cast<std::size_t>(i)] == b.hash[static_cast<std::size_t>(j)] &&
           a.text[static_cast<std::size_t>(i)] == b.text[static_cast<std::size_t>(j)];
}

} // namespace

std::vector<std::string_view> splitLines(std::string_view bytes) {
    std::vector<std::string_view> lines;
    lines.reserve(static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1);
    // Line feeds are found a block at a time; a file of lone carriage returns is split byte by byte, as
    // looking for a line feed there would cross the rest of the file for every line.
    bool loneCr = false;
    while (!bytes.empty()) {
        if (loneCr) {
            lines.push_back(nextLine(bytes).whole());
            continue;
        }
        const void* found = std::memchr(bytes.data(), '\n', bytes.size());
        std::size_t length =
            found ? static_cast<std::size_t>(static_cast<const char*>(found) - bytes.data()) + 1
                  : bytes.size();
        const std::size_t body = found ? length - 1 : length;
        if (const void* cr = std::memchr(bytes.data(), '\r', body); cr != nullptr) {
            const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(cr) - bytes.data());
            if (at + 1 < body || !found) {
                length = at + 1; // a carriage return alone ends this line
                loneCr = true;
            }
        }
        lines.push_back(bytes.substr(0, length));
        bytes.remove_prefix(length);
    }
    return lines;
}

std::optional<std::vector<LineHunk>> diffLines(const std::vector<std::string_view>& baseLines,
                                               const std::vector<std::string_view>& otherLines,
                                               int maxEdits) {
    const int baseCount = static_cast<int>(baseLines.size());
    const int otherCount = static_cast<int>(otherLines.size());
    auto equal = [&](int i, int j) {
        return textOf(baseLines[static_cast<std::size_t>(i)]) ==
               textOf(otherLines[static_cast<std::size_t>(j)]);
    };
    // Most changes by others touch the end (an appended line) or a few lines: the common start and end
    // are passed over before the search, which then sees only the changed middle.
    int start = 0;
    while (start < baseCount && start < otherCount && equal(start, start))
        ++start;
    int tail = 0;
    while (tail < baseCount - start && tail < otherCount - start &&
           equal(baseCount - 1 - tail, otherCount - 1 - tail))
        ++tail;
    const int n = baseCount - start - tail;
    const int m = otherCount - start - tail;
    std::vector<LineHunk> hunks;
    if (n == 0 && m == 0)
        return hunks;
    if (n == 0 || m == 0) {
        if (n + m > maxEdits)
            return std::nullopt;
        hunks.push_back({start, start + n, start, start + m});
        return hunks;
    }
    const Keyed a(baseLines, start, start + n);
    const Keyed b(otherLines, start, start + m);

    // Myers' search for the fewest lines added and taken away; each round's furthest reaches are kept for
    // the walk back. Rounds stop at maxEdits, which bounds the memory, and the lines compared are counted,
    // which bounds the time when long runs of equal lines lie between the changes.
    const int limit = std::min(n + m, maxEdits);
    long long budget = 64LL * 1024 * 1024;
    const int offset = limit + 1;
    std::vector<int> v(static_cast<std::size_t>(2 * limit + 3), 0);
    std::vector<std::vector<int>> trace;
    int found = -1;
    for (int d = 0; d <= limit && found < 0; ++d) {
        trace.emplace_back(v.begin() + (offset - d - 1), v.begin() + (offset + d + 2));
        for (int k = -d; k <= d; k += 2) {
            const std::size_t at = static_cast<std::size_t>(k + offset);
            int x = (k == -d || (k != d && v[at - 1] < v[at + 1])) ? v[at + 1] : v[at - 1] + 1;
            int y = x - k;
            const int from = x;
            while (x < n && y < m && same(a, x, b, y)) {
                ++x;
                ++y;
            }
            budget -= (x - from) + 1;
            if (budget < 0)
                return std::nullopt;
            v[at] = x;
            if (x >= n && y >= m) {
                found = d;
                break;
            }
        }
    }
    if (found < 0)
        return std::nullopt;

    // Walking back marks the lines that stay; the rest are the changes.
    std::vector<char> keptA(static_cast<std::size_t>(n), 0);
    std::vector<char> keptB(static_cast<std::size_t>(m), 0);
    int x = n;
    int y = m;
    for (int d = found; d >= 0; --d) {
        const std::vector<int>& round = trace[static_cast<std::size_t>(d)];
        // round holds v[-d-1 .. d+1].
        auto reach = [&](int k) { return round[static_cast<std::size_t>(k + d + 1)]; };
        const int k = x - y;
        const int prevK = (k == -d || (k != d && reach(k - 1) < reach(k + 1))) ? k + 1 : k - 1;
        const int prevX = d == 0 ? 0 : reach(prevK);
        const int prevY = d == 0 ? 0 : prevX - prevK;
        if (prevX > x || prevY > y || prevX < 0 || prevY < 0)
            return std::nullopt; // not a path through the two files: never seen, but never trusted either
        while (x > prevX && y > prevY) {
            --x;
            --y;
            keptA[static_cast<std::size_t>(x)] = 1;
            keptB[static_cast<std::size_t>(y)] = 1;
        }
        x = prevX;
        y = prevY;
    }

    int i = 0;
    int j = 0;
    while (i < n || j < m) {
        if (i < n && j < m && keptA[static_cast<std::size_t>(i)] && keptB[static_cast<std::size_t>(j)]) {
            ++i;
            ++j;
            continue;
        }
        LineHunk hunk{start + i, start + i, start + j, start + j};
        while (i < n && !keptA[static_cast<std::size_t>(i)])
            ++i;
        while (j < m && !keptB[static_cast<std::size_t>(j)])
            ++j;
        hunk.baseEnd = start + i;
        hunk.otherEnd = start + j;
        hunks.push_back(hunk);
    }
    return hunks;
}

namespace {

bool overlaps(const LineHunk& ours, const LineHunk& theirs) {
    const bool oursEmpty = ours.baseBegin == ours.baseEnd;
    const bool theirsEmpty = theirs.baseBegin == theirs.baseEnd;
    if (oursEmpty && theirsEmpty)
        return false;
    if (oursEmpty)
        return theirs.baseBegin < ours.baseBegin && ours.baseBegin < theirs.baseEnd;
    if (theirsEmpty)
        return ours.baseBegin < theirs.baseBegin && theirs.baseBegin < ours.baseEnd;
    return ours.baseBegin < theirs.baseEnd && theirs.baseBegin < ours.baseEnd;
}

// One change to theirs: its lines [begin, end) give way to ours [oursBegin, oursEnd).
struct Edit {
    int begin;
    int end;
    int oursBegin;
    int oursEnd;
};

// The line merge proper, of stretches that begin at a line start in all three files; its result is put
// after `out`.
bool mergeMiddle(std::string_view base, std::string_view ours, std::string_view theirs,
                 const MergeOptions& options, std::string& out) {
    const std::vector<std::string_view> b = splitLines(base);
    const std::vector<std::string_view> o = splitLines(ours);
    const std::vector<std::string_view> t = splitLines(theirs);
    const auto mine = diffLines(b, o, options.maxEdits);
    const auto others = diffLines(b, t, options.maxEdits);
    if (!mine || !others)
        return false;
    if (mine->empty()) {
        appendPiece(out, theirs, options.lineEnd);
        return true;
    }

    // The texts of lines we add: a line we take away and add elsewhere is a move.
    std::unordered_set<std::string_view> added;
    for (const LineHunk& h : *mine)
        for (int i = h.otherBegin; i < h.otherEnd; ++i)
            added.insert(textOf(o[static_cast<std::size_t>(i)]));

    std::vector<Edit> edits;
    std::size_t next = 0; // the first of their hunks not wholly before the current one of ours
    int delta = 0;        // how many lines theirs has more than base before that hunk
    for (const LineHunk& h : *mine) {
        // Their stretches ending where ours begins come first, their insertions at the same place too.
        while (next < others->size() && (*others)[next].baseEnd <= h.baseBegin) {
            const LineHunk& g = (*others)[next];
            delta += (g.otherEnd - g.otherBegin) - (g.baseEnd - g.baseBegin);
            ++next;
        }
        for (std::size_t k = next; k < others->size() && (*others)[k].baseBegin <= h.baseEnd; ++k)
            if (overlaps(h, (*others)[k]))
                return false;
        Edit edit{h.baseBegin + delta, h.baseEnd + delta, h.otherBegin, h.otherEnd};

        // Lines the other program put right before a base line describe that line: they go with it when we
        // take it away, and what we add before it goes before them.
        if (options.describesNext && next > 0 && (*others)[next - 1].baseEnd == h.baseBegin) {
            const LineHunk& g = (*others)[next - 1];
            int describing = 0;
            while (describing < g.otherEnd - g.otherBegin &&
                   options.describesNext(textOf(t[static_cast<std::size_t>(g.otherEnd - 1 - describing)])))
                ++describing;
            const bool inserts = h.baseBegin == h.baseEnd;
            const bool removes = h.otherBegin == h.otherEnd;
            if (!inserts && !removes)
                describing = 0; // a line changed in place keeps what describes it
            if (describing > 0 && removes)
                for (int i = h.baseBegin; i < h.baseEnd; ++i)
                    if (added.count(textOf(b[static_cast<std::size_t>(i)])) != 0)
                        return false; // moved: its description would stay behind
            if (!edits.empty() && edits.back().end > edit.begin - describing)
                return false;
            edit.begin -= describing;
            if (inserts)
                edit.end -= describing;
        }
        edits.push_back(edit);
    }

    auto put = [&](std::string_view line) { appendPiece(out, line, options.lineEnd); };
    int at = 0;
    for (const Edit& edit : edits) {
        for (; at < edit.begin; ++at)
            put(t[static_cast<std::size_t>(at)]);
        at = edit.end;
        for (int i = edit.oursBegin; i < edit.oursEnd; ++i) {
            const std::string_view line = o[static_cast<std::size_t>(i)];
            // Our lines take the line end of the file they now stand in.
            if (endOf(line).empty())
                put(line);
            else
                put(std::string(textOf(line)) + std::string(options.lineEnd));
        }
    }
    for (; at < static_cast<int>(t.size()); ++at)
        put(t[static_cast<std::size_t>(at)]);
    return true;
}

std::size_t commonStart(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    return static_cast<std::size_t>(
        std::mismatch(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(n), b.begin()).first - a.begin());
}

std::size_t commonEnd(std::string_view a, std::string_view b, std::size_t limit) {
    std::size_t n = 0;
    while (n < limit && a[a.size() - 1 - n] == b[b.size() - 1 - n])
        ++n;
    return n;
}

} // namespace

std::optional<std::string> mergeLines(std::string_view base, std::string_view ours, std::string_view theirs,
                                      const MergeOptions& options) {
    // The bytes all three share at their start and end are no one's change: only whole lines of them are
    // set aside, so that a long playlist with a change or two is split into lines only where it changed.
    std::size_t start = std::min(commonStart(base, ours), commonStart(base, theirs));
    while (start > 0 && base[start - 1] != '\n')
        --start;
    const std::size_t room = std::min({base.size(), ours.size(), theirs.size()}) - start;
    const std::size_t shared = std::min(commonEnd(base, ours, room), commonEnd(base, theirs, room));
    // The end set aside must begin a line in every file: right after a line feed that all three share.
    std::size_t end = shared;
    while (end > 0 && (end == shared || base[base.size() - end - 1] != '\n'))
        --end;
    auto middle = [&](std::string_view bytes) { return bytes.substr(start, bytes.size() - start - end); };

    std::string out;
    out.reserve(theirs.size() + ours.size() / 8 + 64);
    out.append(base.substr(0, start));
    if (!mergeMiddle(middle(base), middle(ours), middle(theirs), options, out))
        return std::nullopt;
    appendPiece(out, base.substr(base.size() - end), options.lineEnd);
    return out;
}

} // namespace tunedeck::playlists
