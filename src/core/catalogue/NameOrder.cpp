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

// 0 for a character that is not plain, otherwise its byte in the key; digits are told apart by the caller.
constexpr std::array<unsigned char, 128> makeWeights() {
    std::array<unsigned char, 128> w{};
    w[' '] = kBlank;
    for (std::size_t i = 0; i < kPunctuation.size(); ++i)
        w[static_cast<unsigned char>(kPunctuation[i])] = static_cast<unsigned char>(kFirstPunctuation + i);
    for (int c = 'a'; c <= 'z'; ++c) {
        w[static_cast<std::size_t>(c)] = static_cast<unsigned char>(kFirstLetter + (c - 'a'));
        w[static_cast<std::size_t>(c - 'a' + 'A')] = static_cast<unsigned char>(kFirstLetter + (c - 'a'));
    }
    return w;
}

constexpr std::array<unsigned char, 128> kWeights = makeWeights();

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

bool plainNameKey(std::string_view name, std::string& key) {
    key.clear();
    for (std::size_t i = 0; i < name.size();) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (c >= '0' && c <= '9') {
            // A digit run orders by its value: first by its number of digits, leading zeros aside.
            std::size_t end = i;
            while (end < name.size() && name[end] >= '0' && name[end] <= '9')
                ++end;
            std::size_t first = i;
            while (first < end && name[first] == '0')
                ++first;
            if (end - first > kLongestRun)
                return false;
            key += static_cast<char>(kDigitRun + (end - first));
            key.append(name.substr(first, end - first));
            i = end;
            continue;
        }
        if (c >= 128 || kWeights[c] == 0)
            return false;
        key += static_cast<char>(kWeights[c]);
        ++i;
    }
    return true;
}

NameOrder::NameOrder(NameKey platformKey)
    : platformKey_(std::move(platformKey)), plain_(platformAgrees(platformKey_)) {}

std::vector<std::size_t> NameOrder::order(const std::vector<std::string_view>& names) const {
    struct Keyed {
        std::string key;
        std::size_t index;
    };
    std::vector<Keyed> keyed(names.size());
    bool plain = plain_;
    for (std::size_t i = 0; i < names.size() && plain; ++i) {
        keyed[i].index = i;
        plain = plainNameKey(names[i], keyed[i].key);
    }
    if (!plain) {
        // One key space for the whole folder: ours and the platform's do not compare with each other.
        std::string text;
        for (std::size_t i = 0; i < names.size(); ++i) {
            text.assign(names[i]);
            // Without a collation, the bytes order.
            keyed[i] = {platformKey_ ? platformKey_(text) : text, i};
        }
    }
    std::sort(keyed.begin(), keyed.end(), [&](const Keyed& a, const Keyed& b) {
        if (a.key != b.key)
            return a.key < b.key;
        return names[a.index] < names[b.index] || (names[a.index] == names[b.index] && a.index < b.index);
    });
    std::vector<std::size_t> order;
    order.reserve(names.size());
    for (const Keyed& k : keyed)
        order.push_back(k.index);
    return order;
}

} // namespace tunedeck::catalogue
