// The memory of the model's containers and long texts: the C++ allocator, and the
// large-page chunks of a read.
#include "app/model/block.h"

#include <atomic>
#include <new>

#include "app/model/pages.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define QV_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QV_SANITIZED 1
#endif

#if defined(__linux__) && !defined(QV_SANITIZED)
#define QV_CHUNKS 1
#include <sys/mman.h>
#endif

namespace qv::detail {

namespace {

thread_local ReadArena* current_arena = nullptr;

#if QV_CHUNKS

constexpr std::size_t kChunk = std::size_t(2) << 20;  // one large page
constexpr std::size_t kSlots = 32768;                 // 64 GB of address space
constexpr std::size_t kHead = 64;
constexpr std::size_t kLargest = kChunk / 32;  // larger blocks come from the C++ allocator
// Added to a chunk's count while a read still places blocks in it, so that blocks freed
// meanwhile never bring it to zero.
constexpr std::uint64_t kPlacing = std::uint64_t(1) << 48;

struct ChunkHead {
    std::atomic<std::uint64_t> live;
};

// The reserved range, once there is one; it never moves.
std::atomic<char*> reserved{nullptr};

bool in_chunk(const void* p) noexcept {
    const char* base = reserved.load(std::memory_order_relaxed);
    return base && static_cast<const char*>(p) >= base && static_cast<const char*>(p) < base + kSlots * kChunk;
}

// One range of address space reserved (not backed) at the first large read; chunks are
// backed in its slots and unbacked again when their last block is freed.
class Chunks {
public:
    // Never destroyed: a block may be freed during the program's exit. None when even
    // this cannot be had.
    static Chunks* get() noexcept {
        static Chunks* c = new (std::nothrow) Chunks;
        return c;
    }
    static ChunkHead* head_of(void* p) noexcept {
        return reinterpret_cast<ChunkHead*>(reinterpret_cast<std::uintptr_t>(p) & ~(std::uintptr_t(kChunk) - 1));
    }
    char* take() noexcept {
        Lock lock(busy_);
        if (!base_) return nullptr;
        std::size_t slot;
        if (spare_count_)
            slot = spare_[--spare_count_];
        else if (used_ < kSlots)
            slot = used_++;
        else
            return nullptr;
        char* c = base_ + slot * kChunk;
        if (::mprotect(c, kChunk, PROT_READ | PROT_WRITE) != 0) {
            spare_[spare_count_++] = static_cast<std::uint16_t>(slot);
            return nullptr;
        }
#if defined(MADV_HUGEPAGE)
        ::madvise(c, kChunk, MADV_HUGEPAGE);
#endif
        return c;
    }
    void give_back(void* chunk) noexcept {
        Lock lock(busy_);
        // Mapping the slot anew drops its pages; should that fail, they are dropped
        // at least, and the slot stays usable.
        if (::mmap(chunk, kChunk, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED | MAP_NORESERVE, -1, 0) ==
            MAP_FAILED)
            ::madvise(chunk, kChunk, MADV_DONTNEED);
        spare_[spare_count_++] = static_cast<std::uint16_t>((static_cast<char*>(chunk) - base_) / kChunk);
    }

private:
    Chunks() {
        void* m = ::mmap(nullptr, kSlots * kChunk + kChunk, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                         -1, 0);
        if (m == MAP_FAILED) return;  // then every block comes from the C++ allocator
        const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(m);
        base_ = reinterpret_cast<char*>((at + kChunk - 1) & ~(std::uintptr_t(kChunk) - 1));
        reserved.store(base_, std::memory_order_relaxed);
    }
    // Held for a few system calls once per chunk, and never fails, as a mutex may.
    struct Lock {
        std::atomic_flag& f;
        explicit Lock(std::atomic_flag& flag) noexcept : f(flag) {
            while (f.test_and_set(std::memory_order_acquire)) {
            }
        }
        ~Lock() { f.clear(std::memory_order_release); }
    };
    std::atomic_flag busy_ = ATOMIC_FLAG_INIT;
    char* base_ = nullptr;
    std::size_t used_ = 0;
    std::size_t spare_count_ = 0;
    std::uint16_t spare_[kSlots];
};

void drop(ChunkHead* c, std::uint64_t n) noexcept {
    if (c->live.fetch_sub(n, std::memory_order_acq_rel) == n) Chunks::get()->give_back(c);
}

#endif

}  // namespace

void* new_block(std::size_t bytes) {
    if (ReadArena* a = current_arena)
        if (void* p = a->allocate(bytes)) return p;
    void* p = ::operator new(bytes);
    advise_large_pages(p, bytes);
    return p;
}

void free_block(void* p) noexcept {
#if QV_CHUNKS
    if (in_chunk(p)) {
        drop(Chunks::head_of(p), 1);
        return;
    }
#endif
    ::operator delete(p);
}

ReadArena::ReadArena() noexcept : outer_(current_arena) { current_arena = this; }

ReadArena::~ReadArena() {
    leave();
    current_arena = outer_;
}

void* ReadArena::allocate(std::size_t bytes) noexcept {
#if QV_CHUNKS
    bytes = bytes ? (bytes + 7) & ~std::size_t(7) : 8;
    if (bytes > kLargest) return nullptr;
    if (static_cast<std::size_t>(end_ - next_) < bytes) {
        leave();
        Chunks* chunks = Chunks::get();
        char* c = chunks ? chunks->take() : nullptr;
        if (!c) return nullptr;
        reinterpret_cast<ChunkHead*>(c)->live.store(kPlacing, std::memory_order_relaxed);
        chunk_ = c;
        next_ = c + kHead;
        end_ = c + kChunk;
    }
    void* p = next_;
    next_ += bytes;
    ++placed_;
    return p;
#else
    (void)bytes;
    return nullptr;
#endif
}

void ReadArena::leave() noexcept {
#if QV_CHUNKS
    if (!chunk_) return;
    auto* c = reinterpret_cast<ChunkHead*>(chunk_);
    // The blocks placed are counted in, the mark of placing taken out.
    c->live.fetch_add(placed_, std::memory_order_relaxed);
    drop(c, kPlacing);
    chunk_ = next_ = end_ = nullptr;
    placed_ = 0;
#endif
}

}  // namespace qv::detail
