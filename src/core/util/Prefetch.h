#pragma once

#include <cstddef>
#include <cstdint>
#include <sys/mman.h>

namespace tunedeck {

// Asks the processor to bring `p`'s cache line in ahead of a loop that walks scattered rows; a hint only.
inline void prefetch(const void* p) {
#if defined(__GNUC__)
    __builtin_prefetch(p);
#else
    (void)p;
#endif
}

// Maps the whole pages within [p, p + size) at once, in one call, where each would otherwise cost a fault
// of its own when first written; a hint only (older kernels refuse it, and the pages fault in as before).
inline void populate(void* p, std::size_t size) {
#if defined(MADV_POPULATE_WRITE)
    constexpr std::uintptr_t kPage = 4096;
    const auto begin = (reinterpret_cast<std::uintptr_t>(p) + kPage - 1) & ~(kPage - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(p) + size) & ~(kPage - 1);
    if (begin < end)
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#else
    (void)p;
    (void)size;
#endif
}

} // namespace tunedeck
