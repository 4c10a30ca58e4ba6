#pragma once

namespace tunedeck {

// Asks the processor to bring `p`'s cache line in ahead of a loop that walks scattered rows; a hint only.
inline void prefetch(const void* p) {
#if defined(__GNUC__)
    __builtin_prefetch(p);
#else
    (void)p;
#endif
}

} // namespace tunedeck
