// The test binary's own operator new: it counts the allocations and frees of the
// whole binary and, when asked, fails one allocation with std::bad_alloc.
#pragma once

#include <cstddef>

namespace alloc_probe {

// Allocations made so far, and blocks not yet freed.
std::size_t allocations();
std::size_t live();

// The `n`th allocation from now on (1 for the next) throws std::bad_alloc; 0 fails none.
void fail_at(std::size_t n);
// Whether the allocation asked to fail has failed.
bool failed();

}  // namespace alloc_probe
