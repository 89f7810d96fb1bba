#include "app/model/pages.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace qv::detail {

// The C library maps a large request by itself unless earlier frees raised its
// threshold (up to 32 MB), and then the advice stays on that part of its heap after
// the block is freed: later faults there may take large pages too, which costs
// nothing the block did not already hold at its peak.
void advise_large_pages(void* p, std::size_t bytes) noexcept {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::size_t kAdviseFrom = std::size_t(4) << 20;
    constexpr std::uintptr_t kLarge = std::uintptr_t(2) << 20;
    if (bytes < kAdviseFrom) return;
    const std::uintptr_t from = (reinterpret_cast<std::uintptr_t>(p) + kLarge - 1) & ~(kLarge - 1);
    const std::uintptr_t to = (reinterpret_cast<std::uintptr_t>(p) + bytes) & ~(kLarge - 1);
    if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
    (void)p;
    (void)bytes;
#endif
}

}  // namespace qv::detail
