// The test binary's replaceable operator new and delete, on malloc and free, so the
// sanitizers still see every block.
#include "alloc_probe.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Atomic, as a test may free on a thread of its own; failures are asked for on one.
std::atomic<std::size_t> made{0};
std::atomic<std::size_t> freed{0};
std::atomic<std::size_t> fail_when{0};  // the count of `made` whose allocation fails; 0 for none
std::atomic<bool> has_failed{false};

void* take(std::size_t n) {
    if (fail_when && made + 1 == fail_when) {
        fail_when = 0;
        has_failed = true;
        return nullptr;
    }
    void* p = std::malloc(n ? n : 1);
    if (p) ++made;
    return p;
}

void give(void* p) noexcept {
    if (!p) return;
    ++freed;
    std::free(p);
}

}  // namespace

namespace alloc_probe {

std::size_t allocations() { return made; }
std::size_t live() { return made - freed; }
void fail_at(std::size_t n) {
    has_failed = false;
    fail_when = n ? made + n : 0;
}
bool failed() { return has_failed; }

}  // namespace alloc_probe

void* operator new(std::size_t n) {
    if (void* p = take(n)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return take(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return take(n); }
void operator delete(void* p) noexcept { give(p); }
void operator delete[](void* p) noexcept { give(p); }
void operator delete(void* p, std::size_t) noexcept { give(p); }
void operator delete[](void* p, std::size_t) noexcept { give(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { give(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { give(p); }
