#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace tunedeck {

// A text's hash made from its pieces as well as from the whole text: the same for any cut of the same
// bytes, so a key kept as parts (a folder's part, then a name) hashes without being put together. Every
// byte reaches every bit of the value, low bits and high bits alike.
class TextHash {
public:
    void add(std::string_view piece) {
        const char* p = piece.data();
        std::size_t n = piece.size();
        length_ += n;
        while (held_ != 0 && n > 0) {
            hold(*p++);
            --n;
        }
        for (; n >= 8; p += 8, n -= 8)
            mix(load(p));
        if (n > 0) {
            // Nothing is held here: the tail becomes the held bytes at once, read in at most two loads.
            if (piece.size() >= 8) {
                pending_ = load(p + n - 8) >> (8 * (8 - n));
            } else if (n >= 4) {
                pending_ = load32(p) | std::uint64_t(load32(p + n - 4)) << (8 * (n - 4));
            } else {
                for (std::size_t i = n; i-- > 0;)
                    pending_ = pending_ << 8 | static_cast<unsigned char>(p[i]);
            }
            held_ = static_cast<unsigned>(n);
        }
    }

    std::uint64_t value() const {
        std::uint64_t h = h_;
        if (held_ != 0)
            h = step(h, pending_);
        h ^= length_;
        h ^= h >> 33;
        h *= 0xFF51AFD7ED558CCDULL;
        h ^= h >> 33;
        h *= 0xC4CEB9FE1A85EC53ULL;
        h ^= h >> 33;
        return h;
    }

    static std::uint64_t of(std::string_view text) {
        TextHash h;
        h.add(text);
        return h.value();
    }

private:
    // Little-endian whatever the machine, so that a word read whole equals the same bytes held one by one.
    template <class Word> static Word read(const char* p) {
        Word word;
        std::memcpy(&word, p, sizeof word);
        if constexpr (std::endian::native == std::endian::big) {
            Word swapped = 0;
            for (std::size_t i = 0; i < sizeof word; ++i, word >>= 8)
                swapped = static_cast<Word>(swapped << 8 | (word & 0xFF));
            word = swapped;
        }
        return word;
    }
    static std::uint64_t load(const char* p) { return read<std::uint64_t>(p); }
    static std::uint32_t load32(const char* p) { return read<std::uint32_t>(p); }
    static std::uint64_t step(std::uint64_t h, std::uint64_t word) {
        h ^= word * 0x87C37B91114253D5ULL;
        h = (h << 31) | (h >> 33);
        return h * 0x4CF5AD432745937FULL;
    }
    void mix(std::uint64_t word) { h_ = step(h_, word); }
    void hold(char c) {
        pending_ |= std::uint64_t(static_cast<unsigned char>(c)) << (8 * held_);
        if (++held_ == 8) {
            mix(pending_);
            pending_ = 0;
            held_ = 0;
        }
    }

    std::uint64_t h_ = 0x9E3779B97F4A7C15ULL;
    std::uint64_t pending_ = 0;
    std::uint64_t length_ = 0;
    unsigned held_ = 0;
};

} // namespace tunedeck
