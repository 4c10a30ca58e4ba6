#pragma once

#include "util/Fd.h"

#include <array>
#include <string>
#include <string_view>

namespace tunedeck {

// A song file's bytes read through one buffer, so that a walk over a tag's frames or a search for a frame
// header costs one read in the usual case. Reads past the end give fewer bytes; a failed read throws
// AppError with the file layer's number.
class FileBytes {
public:
    // Opens `filename` for reading without waiting on it (a pipe named like a song has nothing to give);
    // throws AppError when it cannot be opened or is not a regular file.
    explicit FileBytes(const std::string& filename);
    // Reads through a descriptor that the caller keeps open and closes. `tail`, when given, is the file's
    // last bytes as the caller has read them already (up to kTail of them), so they are not read again.
    FileBytes(int fd, long long size, std::string_view tail = {});
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;

    long long size() const { return size_; }

    // Up to `n` bytes at `pos`, fewer at the end; valid until the next call of `at`.
    std::string_view at(long long pos, std::size_t n);

    // What the buffer holds already from `pos` on, without reading: empty when `pos` lies outside it.
    std::string_view held(long long pos) const;

    // Exactly `n` bytes at `pos` into `out`, leaving the buffer as it is; false past the end.
    bool copy(long long pos, char* out, std::size_t n);

    // The file's last bytes, up to kTail of them, read once and kept apart from the buffer: the tags at
    // the end (ID3v1, an APEv2 footer, Lyrics3) lie there. `at` and `copy` serve them from here.
    std::string_view tail();

    // Most tags' text frames and the first frame of most songs lie within this much.
    static constexpr std::size_t kChunk = 4096;
    static constexpr std::size_t kTail = 512;

private:
    void fill(long long pos, std::size_t n);
    // Whether the bytes from `pos` to the end are held in the tail.
    bool inTail(long long pos) const;

    Fd owned_; // none when the caller keeps the descriptor
    int fd_ = -1;
    long long size_ = 0;
    long long start_ = 0;
    // What was read last: in `small_` when it fits, so the usual file costs no allocation.
    const char* held_ = nullptr;
    std::size_t heldSize_ = 0;
    std::array<char, kChunk> small_;
    std::string large_;
    std::array<char, kTail> tail_;
    std::size_t tailSize_ = 0;
    bool tailRead_ = false;
};

} // namespace tunedeck
