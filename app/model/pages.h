// Memory advice for the few large blocks a big document needs.
#pragma once

#include <cstddef>

namespace qv::detail {

// Asks the kernel to back the aligned 2 MB stretches of a block of at least 4 MB with
// large pages, where it offers them on request: on a large document each fresh 4 KB
// page costs a fault, and these blocks are most of the memory a read touches.
void advise_large_pages(void* p, std::size_t bytes) noexcept;

}  // namespace qv::detail
