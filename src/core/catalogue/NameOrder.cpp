#include "catalogue/NameOrder.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

namespace tunedeck::catalogue {

namespace {

// The punctuation of plain names, in the order of the common collation (CLDR's root order).
constexpr std::string_view kPunctuation = "_-,;:!?.'\"()[]{}@*/\\&#%`^+<=>|~$";
constexpr unsigned char kBlank = 0x01;
constexpr unsigned char kFirstPunctuation = 0x02;
constexpr unsigned char kDigitRun = 0x40; // plus the number of significant digits
constexpr std::size_t kLongestRun = 30;
constexpr unsigned char kFirstLetter = 0x61;

// Marks a digit in the table of weights: digits make runs, told apart by their value.
constexpr unsigned char kDigit = 0xFF;

// 0 for a byte that is not plain, kDigit for a digit, otherwise its byte in the key.
constexpr std::array<unsigned char, 256> makeWeights() {
    std::array<unsigned char, 256> w{};
    w[' '] = kBlank;
    for (std::size_t i = 0; i < kPunctuation.size(); ++i)
        w[static_cast<unsigned char>(kPunctuation[i])] = static_cast<unsigned char>(kFirstPunctuation + i);
    for (int c = 'a'; c <= 'z'; ++c) {
        w[static_cast<std::size_t>(c)] = static_cast<unsigned char>(kFirstLetter + (c - 'a'));
        w[static_cast<std::size_t>(c - 'a' + 'A')] = static_cast<unsigned char>(kFirstLetter + (c - 'a'));
    }
    for (int c = '0'; c <= '9'; ++c)
        w[static_cast<std::size_t>(c)] = kDigit;
    return w;
}

constexpr std::array<unsigned char, 256> kWeights = makeWeights();

// Names whose order tells whether the platform orders plain names as plainNameKey does.
std::vector<std::string> probes() {
    std::vector<std::string> p = {"",    " ",   "0",   "00",  "1",   "01",  "9",    "10",   "100",
                                  "a b", "a-b", "a_b", "a.b", "ab",  "a1",  "a2",   "a10",  "a01",
                                  "2a",  "a 1", "a1b", "a12", "b 2", "b10", "b 10", "B 02", "a9z"};
    for (char c : kPunctuation) {
        p.emplace_back(1, c);
        p.push_back(std::string("a") + c + "b");
    }
    for (char x = 'a'; x <= 'z'; ++x) {
        p.emplace_back(1, x);
        p.emplace_back(1, static_cast<char>(x - 'a' + 'A'));
        // Every pair of letters, so that no pair the locale sorts as one letter of its own goes unseen.
        for (char y = 'a'; y <= 'z'; ++y)
            p.push_back(std::string{x, y});
    }
    return p;
}

bool platformAgrees(const NameKey& platformKey) {
    if (!platformKey)
        return false;
    struct Probe {
        std::string plain;
        std::string platform;
    };
    std::vector<Probe> table;
    for (const std::string& name : probes()) {
        Probe probe;
        plainNameKey(name, probe.plain);
        probe.platform = platformKey(name);
        table.push_back(std::move(probe));
    }
    std::sort(table.begin(), table.end(), [](const Probe& a, const Probe& b) { return a.plain < b.plain; });
    for (std::size_t i = 1; i < table.size(); ++i) {
        const Probe& a = table[i - 1];
        const Probe& b = table[i];
        const bool tie = a.plain == b.plain;
        if (tie ? a.platform != b.platform : !(a.platform < b.platform))
            return false;
    }
    return true;
}

} // namespace

namespace {

// Writes the plain key of `name` at `out`, which has room for twice its length: a key is never longer, as a
// one-digit run takes two bytes and every other byte at most one. The key's end, or null for a name that
// is not plain.
char* writePlainKey(std::string_view name, char* out) {
    const char* p = name.data();
    const char* const end = p + name.size();
    while (p < end) {
        const unsigned char weight = kWeights[static_cast<unsigned char>(*p)];
        if (weight == 0)
            return nullptr;
        if (weight != kDigit) {
            *out++ = static_cast<char>(weight);
            ++p;
            continue;
        }
        // A digit run orders by its value: first by its number of digits, leading zeros aside.
        while (p < end && *p == '0')
            ++p;
        const char* const first = p;
        while (p < end && kWeights[static_cast<unsigned char>(*p)] == kDigit)
            ++p;
        const auto digits = static_cast<std::size_t>(p - first);
        if (digits > kLongestRun)
            return nullptr;
        *out++ = static_cast<char>(kDigitRun + digits);
        out = std::copy(first, p, out);
    }
    return out;
}

// The first eight bytes of a key as one number that orders as they do, zeros standing past its end.
std::uint64_t headOf(std::string_view key) {
    std::uint64_t head = 0;
    for (std::size_t i = 0; i < 8; ++i)
        head = head << 8 | (i < key.size() ? static_cast<unsigned char>(key[i]) : 0U);
    return head;
}

} // namespace

bool plainNameKey(std::string_view name, std::string& key) {
    key.resize(2 * name.size());
    char* const end = writePlainKey(name, key.data());
    key.resize(end ? static_cast<std::size_t>(end - key.data()) : 0);
    return end != nullptr;
}

NameOrder::NameOrder(NameKey platformKey)
    : platformKey_(std::move(platformKey)), plain_(platformAgrees(platformKey_)) {}

std::vector<std::size_t> NameOrder::order(const std::vector<std::string_view>& names) const {
    // Every key lies in one buffer, so a folder's keys cost one allocation, not one a name; most
    // comparisons are settled by the first eight bytes, held as a number.
    struct Keyed {
        std::uint64_t head;
        std::size_t from;
        std::size_t length;
        std::size_t index;
    };
    std::size_t bytes = 0;
    for (const std::string_view name : names)
        bytes += name.size();
    std::string keys;
    std::vector<Keyed> keyed(names.size());
    bool plain = plain_;
    if (plain) {
        keys.resize(2 * bytes);
        char* out = keys.data();
        for (std::size_t i = 0; i < names.size() && plain; ++i) {
            char* const end = writePlainKey(names[i], out);
            plain = end != nullptr;
            if (plain) {
                keyed[i] = {0, static_cast<std::size_t>(out - keys.data()),
                            static_cast<std::size_t>(end - out), i};
                out = end;
            }
        }
    }
    if (!plain) {
        // One key space for the whole folder: ours and the platform's do not compare with each other.
        keys.clear();
        std::string text;
        for (std::size_t i = 0; i < names.size(); ++i) {
            text.assign(names[i]);
            const std::size_t from = keys.size();
            // Without a collation, the bytes order.
            keys += platformKey_ ? platformKey_(text) : text;
            keyed[i] = {0, from, keys.size() - from, i};
        }
    }
    const std::string_view all(keys);
    const auto key = [&](const Keyed& k) { return all.substr(k.from, k.length); };
    for (Keyed& k : keyed)
        k.head = headOf(key(k));
    std::sort(keyed.begin(), keyed.end(), [&](const Keyed& a, const Keyed& b) {
        if (a.head != b.head)
            return a.head < b.head;
        if (const int c = key(a).compare(key(b)); c != 0)
            return c < 0;
        return names[a.index] < names[b.index] || (names[a.index] == names[b.index] && a.index < b.index);
    });
    std::vector<std::size_t> order;
    order.reserve(names.size());
    for (const Keyed& k : keyed)
        order.push_back(k.index);
    return order;
}

} // namespace tunedeck::catalogue
