#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace tunedeck {

// Reads from `fd` to the end of the file into `bytes`, retrying interrupted reads; 0, or the errno of a
// failed read (what was read stays in `bytes`). A regular file's size is reserved first.
int readToEnd(int fd, std::string& bytes);

// Reads exactly `size` bytes at `offset`; false with errno set when that fails (EIO for a file that
// became shorter meanwhile).
bool preadAll(int fd, char* buffer, std::size_t size, off_t offset);

// Writes all of `size` bytes at `offset`; false when a write fails or takes nothing.
bool pwriteAll(int fd, const char* data, std::size_t size, off_t offset);

// Writes all of `bytes` at the descriptor's position, retrying interrupted and short writes. Returns 0,
// the errno of a failed write, or `stalled` for a write that took nothing; `done` counts what went out.
int writeAll(int fd, std::string_view bytes, std::size_t& done, int stalled);

} // namespace tunedeck
