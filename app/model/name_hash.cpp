// The hash of member names, keyed once per process.
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "app/model/object_index.h"

#if defined(__linux__)
#include <sys/random.h>
#endif

namespace qv::detail {

namespace {

struct Key {
    std::uint64_t k0, k1;
};

Key draw_key() noexcept {
    Key k{0, 0};
#if defined(__linux__)
    if (::getrandom(&k, sizeof k, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof k)) return k;
#endif
    // Without the system's source (very early in boot), a key that still differs
    // from one process to the next.
    const auto t = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    const auto a = reinterpret_cast<std::uintptr_t>(&k);
    k.k0 = t * 0x9E3779B97F4A7C15ull ^ a;
    k.k1 = (a * 0xBF58476D1CE4E5B9ull) ^ (t >> 17) ^ static_cast<std::uint64_t>(
        std::chrono::system_clock::now().time_since_epoch().count());
    return k;
}

// Drawn at the first use, so no value made during static initialisation hashes under
// another key than the one its lookups use later.
const Key& key() noexcept {
    static const Key k = draw_key();
    return k;
}

inline std::uint64_t rotl(std::uint64_t x, int b) noexcept { return (x << b) | (x >> (64 - b)); }

struct State {
    std::uint64_t v0, v1, v2, v3;
    void round() noexcept {
        v0 += v1;
        v1 = rotl(v1, 13);
        v1 ^= v0;
        v0 = rotl(v0, 32);
        v2 += v3;
        v3 = rotl(v3, 16);
        v3 ^= v2;
        v0 += v3;
        v3 = rotl(v3, 21);
        v3 ^= v0;
        v2 += v1;
        v1 = rotl(v1, 17);
        v1 ^= v2;
        v2 = rotl(v2, 32);
    }
    void absorb(std::uint64_t m) noexcept {
        v3 ^= m;
        round();
        v0 ^= m;
    }
};

}  // namespace

std::uint32_t name_hash(std::string_view name) noexcept {
    const Key& k = key();
    State s{k.k0 ^ 0x736f6d6570736575ull, k.k1 ^ 0x646f72616e646f6dull, k.k0 ^ 0x6c7967656e657261ull,
            k.k1 ^ 0x7465646279746573ull};
    const char* p = name.data();
    const std::size_t n = name.size();
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t m;
        std::memcpy(&m, p + i, 8);
        s.absorb(m);
    }
    std::uint64_t last = static_cast<std::uint64_t>(n) << 56;
    for (std::size_t j = 0; i + j < n; ++j) last |= std::uint64_t(static_cast<unsigned char>(p[i + j])) << (8 * j);
    s.absorb(last);
    s.v2 ^= 0xff;
    s.round();
    s.round();
    s.round();
    const std::uint64_t h = s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
    return static_cast<std::uint32_t>(h ^ (h >> 32));
}

}  // namespace qv::detail
