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
    constexpr std::size_t kPage = 4096;
    auto* bytes = static_cast<char*>(p);
    const std::size_t skip = (kPage - reinterpret_cast<std::uintptr_t>(bytes) % kPage) % kPage;
    if (size > skip && size - skip >= kPage)
        ::madvise(bytes + skip, (size - skip) & ~(kPage - 1), MADV_POPULATE_WRITE);
#else
    (void)p;
    (void)size;
#endif
}

} // namespace tunedeck
