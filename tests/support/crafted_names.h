// Member names that all share one value of the 32-bit name hash the model used before
// its hash took a seed: a file of such names once made reading an object quadratic.
// Header-only, no dependencies, for the tests and the benchmarks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// `n` distinct names of 8 printable ASCII bytes (no quotation mark, no backslash, so
// they stand in JSON text as they are), in a fixed order. The old hash of an 8-byte
// name ends in a run of multiplications by odd constants and xor-shifts, each of them
// invertible, so for every upper half of its last 64-bit state there is exactly one
// 8-byte word with the chosen lower half (the hash); the words that are printable
// are kept. There are over a million such names; asking for more gives them all.
inline std::vector<std::string> crafted_names(std::size_t n) {
    constexpr std::uint64_t kMul = 0x9E3779B97F4A7C15ull;
    constexpr std::uint64_t kMix = 0xBF58476D1CE4E5B9ull;
    constexpr std::uint32_t kHash = 0x5EED0000u;
    // The inverses of the two multipliers modulo 2^64 (Newton's iteration).
    auto inverse = [](std::uint64_t a) {
        std::uint64_t x = a;
        for (int k = 0; k < 6; ++k) x *= 2 - a * x;
        return x;
    };
    const std::uint64_t inv_mul = inverse(kMul);
    const std::uint64_t inv_mix = inverse(kMix);
    const std::uint64_t start = 9 * kMul;  // the state before an 8-byte name's word
    std::vector<std::string> names;
    names.reserve(n);
    for (std::uint64_t high = 0; names.size() < n && high <= 0xFFFFFFFFull; ++high) {
        const std::uint64_t e = high << 32 | kHash;
        const std::uint64_t d = e ^ (e >> 32);
        const std::uint64_t c = d * inv_mix;
        const std::uint64_t b = c ^ (c >> 29) ^ (c >> 58);
        const std::uint64_t a = b ^ (b >> 32);
        const std::uint64_t w = (a * inv_mul) ^ start;
        if (w & 0x8080808080808080ull) continue;  // a byte outside ASCII: most words
        char bytes[8];
        bool printable = true;
        for (int k = 0; k < 8 && printable; ++k) {
            const char ch = static_cast<char>(w >> (8 * k));  // the word is read little-endian
            bytes[k] = ch;
            printable = ch >= 0x20 && ch <= 0x7E && ch != '"' && ch != '\\';
        }
        if (printable) names.emplace_back(bytes, 8);
    }
    return names;
}
