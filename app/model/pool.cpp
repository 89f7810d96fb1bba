#include "app/model/pool.h"

#include <cstdint>

#include "app/model/pages.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define QV_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define QV_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define QV_POISON(p, n) ((void)(p), (void)(n))
#define QV_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace qv::detail {

namespace {

constexpr std::size_t kGrain = 16;
constexpr std::size_t kClasses = kPoolMax / kGrain;
constexpr std::size_t kChunk = std::size_t(8) << 20;

// A chunk mapped from the kernel on a 2 MB boundary, so that all of it can take large
// pages: from the C library's heap it would start anywhere, and its pages would be
// taken one by one.
char* new_chunk() {
#if defined(__linux__)
    constexpr std::size_t kAlign = std::size_t(2) << 20;
    void* m = ::mmap(nullptr, kChunk + kAlign, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED) throw std::bad_alloc();
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(m);
    const std::uintptr_t from = (at + kAlign - 1) & ~(kAlign - 1);
    if (from > at) ::munmap(m, from - at);
    if (from + kChunk < at + kChunk + kAlign) ::munmap(reinterpret_cast<void*>(from + kChunk), at + kAlign - from);
    char* c = reinterpret_cast<char*>(from);
    advise_large_pages(c, kChunk);
    return c;
#else
    return static_cast<char*>(::operator new(kChunk));
#endif
}

// Chunks stay mapped until the process ends; a freed block waits on its class's list
// for the next block of that class. Each thread carves its own chunks and keeps its
// own lists: a block freed on another thread than the one that made it joins that
// thread's list.
struct Pool {
    char* next = nullptr;
    char* end = nullptr;
    void* free_list[kClasses] = {};

    void* carve(std::size_t size) {
        if (static_cast<std::size_t>(end - next) < size) {
            char* c = new_chunk();
            QV_POISON(c, kChunk);
            next = c;
            end = c + kChunk;
        }
        void* p = next;
        next += size;
        return p;
    }
};

thread_local Pool pool;

std::size_t class_of(std::size_t bytes) noexcept { return bytes ? (bytes - 1) / kGrain : 0; }

}  // namespace

void* new_block_memory(std::size_t bytes) {
    void* p = ::operator new(bytes);
    advise_large_pages(p, bytes);
    return p;
}

void* pool_alloc(std::size_t bytes) {
    const std::size_t k = class_of(bytes);
    void* p = pool.free_list[k];
    if (p)
        pool.free_list[k] = *static_cast<void**>(p);
    else
        p = pool.carve((k + 1) * kGrain);
    QV_UNPOISON(p, (k + 1) * kGrain);
    return p;
}

void pool_free(void* p, std::size_t bytes) noexcept {
    if (!p) return;
    const std::size_t k = class_of(bytes);
    *static_cast<void**>(p) = pool.free_list[k];
    pool.free_list[k] = p;
    QV_POISON(static_cast<char*>(p) + sizeof(void*), (k + 1) * kGrain - sizeof(void*));
}

}  // namespace qv::detail
