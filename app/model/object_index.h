// The hash index of a large object and the hash of member names, for the model's own
// files only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "app/model/block.h"
#include "app/model/value.h"

namespace qv::detail {

// The hash of a member name under a key drawn once per process from the system's
// random source (SipHash-1-3), so no file can choose names that share a hash and make
// the index's probes, and so a read, quadratic.
std::uint32_t name_hash(std::string_view name) noexcept;

// Slots of (member position + 1, name hash) in open addressing with linear probing,
// at most two thirds full, so a probe stays short. It serves up to `room` members:
// an object's index has room for its whole capacity, so an append never remakes it.
struct ObjectIndex {
    struct Slot {
        std::uint32_t pos1;  // 0 for an empty slot
        std::uint32_t hash;
    };
    std::uint32_t room;
    std::uint32_t slots;

    static ObjectIndex* make(std::size_t room) {
        const std::size_t n = room + room / 2 + 1;
        auto* ix = static_cast<ObjectIndex*>(new_block(sizeof(ObjectIndex) + n * sizeof(Slot)));
        ix->room = static_cast<std::uint32_t>(room);
        ix->slots = static_cast<std::uint32_t>(n);
        std::memset(static_cast<void*>(ix->slot()), 0, n * sizeof(Slot));
        return ix;
    }
    static void free(void* ix) noexcept { free_block(ix); }

    Slot* slot() noexcept { return reinterpret_cast<Slot*>(this + 1); }
    const Slot* slot() const noexcept { return reinterpret_cast<const Slot*>(this + 1); }
    std::uint32_t home(std::uint32_t hash) const noexcept {
        return static_cast<std::uint32_t>((static_cast<std::uint64_t>(hash) * slots) >> 32);
    }
    std::uint32_t next(std::uint32_t i) const noexcept { return i + 1 == slots ? 0 : i + 1; }

    void add(std::uint32_t pos, std::uint32_t hash) noexcept {
        std::uint32_t i = home(hash);
        while (slot()[i].pos1) i = next(i);
        slot()[i] = Slot{pos + 1, hash};
    }
    // The position of the member of `m` with this name, or -1.
    std::ptrdiff_t find(const Member* m, std::string_view name, std::uint32_t hash) const noexcept {
        for (std::uint32_t i = home(hash);; i = next(i)) {
            const Slot& s = slot()[i];
            if (!s.pos1) return -1;
            if (s.hash == hash && m[s.pos1 - 1].first.view() == name) return s.pos1 - 1;
        }
    }
    // As find; when there is no such member, the name is entered for position `pos`
    // in the slot where the search ended.
    std::ptrdiff_t find_or_add(const Member* m, std::string_view name, std::uint32_t hash, std::uint32_t pos) noexcept {
        for (std::uint32_t i = home(hash);; i = next(i)) {
            Slot& s = slot()[i];
            if (!s.pos1) {
                s = Slot{pos + 1, hash};
                return -1;
            }
            if (s.hash == hash && m[s.pos1 - 1].first.view() == name) return s.pos1 - 1;
        }
    }
    // The slot that holds the member at `pos`, whose name has this hash.
    std::uint32_t slot_of(std::uint32_t pos, std::uint32_t hash) const noexcept {
        std::uint32_t i = home(hash);
        while (slot()[i].pos1 != pos + 1) i = next(i);
        return i;
    }
    // Empties slot `i`, moving back the entries after it that their probes would no
    // longer reach across an empty slot.
    void remove(std::uint32_t i) noexcept {
        for (std::uint32_t j = next(i);; j = next(j)) {
            const Slot s = slot()[j];
            if (!s.pos1) break;
            const std::uint32_t h = home(s.hash);
            const bool reached = i <= j ? (i < h && h <= j) : (i < h || h <= j);
            if (reached) continue;
            slot()[i] = s;
            i = j;
        }
        slot()[i] = Slot{0, 0};
    }
    // Adds `delta` to the position of every member from `from` up to, not including, `to`.
    void renumber(std::uint32_t from, std::uint32_t to, std::int32_t delta) noexcept {
        Slot* s = slot();
        for (std::uint32_t i = 0; i < slots; ++i)
            if (s[i].pos1 > from && s[i].pos1 <= to) s[i].pos1 = static_cast<std::uint32_t>(s[i].pos1 + delta);
    }
    // The most slots a search of a present name looks at.
    std::size_t longest_probe() const noexcept {
        std::size_t longest = 0;
        for (std::uint32_t i = 0; i < slots; ++i) {
            const Slot& s = slot()[i];
            if (!s.pos1) continue;
            const std::uint32_t h = home(s.hash);
            const std::size_t d = i >= h ? i - h : i + slots - h;
            if (d + 1 > longest) longest = d + 1;
        }
        return longest;
    }
};

}  // namespace qv::detail
