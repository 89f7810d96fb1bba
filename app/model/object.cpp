// The model's object: its members in order and the index of their names.
// No dependency on the GUI toolkit.
#include <new>

#include "app/model/block.h"
#include "app/model/object_index.h"
#include "app/model/value.h"

namespace qv {

using detail::name_hash;
using detail::ObjectIndex;

namespace {

// An empty object has no block at all, so it has no index either; the block keeps the index
// untyped and it is read back here as an ObjectIndex.
ObjectIndex* index_of(const detail::Block* rep) noexcept {
    return rep ? static_cast<ObjectIndex*>(rep->index) : nullptr;
}

// Moves the bytes of `n` members; nothing in a member points at itself.
void move_members(Member* to, const Member* from, std::size_t n) noexcept {
    // memmove, not memcpy, because erase and put shift members within one block over overlapping
    // ranges; the bytes move and no member is constructed or destroyed.
    std::memmove(static_cast<void*>(to), static_cast<const void*>(from), n * sizeof(Member));
}

// Moves a name and a value into the member's room, leaving them null.
void place(Member* to, Value&& name, Value&& value) noexcept {
    // The source values are then reset by placement new without being destroyed, so they no longer
    // own what the member now owns, and their later destruction frees nothing twice.
    std::memcpy(static_cast<void*>(&to->first), static_cast<const void*>(&name), sizeof(Value));
    std::memcpy(static_cast<void*>(&to->second), static_cast<const void*>(&value), sizeof(Value));
    new (&name) Value();
    new (&value) Value();
}

}  // namespace

static_assert(sizeof(Object) == sizeof(void*) && alignof(Object) <= alignof(void*),
              "an object is held inside its value");

// The members are laid out straight after the Block header in the same allocation.
Member* Object::members() const noexcept { return rep_ ? reinterpret_cast<Member*>(rep_ + 1) : nullptr; }
std::size_t Object::size() const noexcept { return rep_ ? rep_->size : 0; }
std::size_t Object::capacity() const noexcept { return rep_ ? rep_->capacity : 0; }

void Object::grow(std::size_t capacity) {
    // Refused before anything is allocated, so a too-large request leaves the object untouched.
    if (capacity > detail::kMaxItems) throw std::length_error("too many items in one container");
    auto* rep = static_cast<detail::Block*>(detail::new_block(sizeof(detail::Block) + capacity * sizeof(Member)));
    ObjectIndex* ix = nullptr;
    // Only a capacity of kIndexFrom or more gets an index; if making it throws, the new block is
    // freed and the old one is still in place.
    if (capacity >= kIndexFrom) {
        try {
            ix = ObjectIndex::make(capacity);
        } catch (...) {
            detail::free_block(rep);
            throw;
        }
    }
    // size() still reads the old block here, because rep_ is replaced only below.
    rep->size = static_cast<std::uint32_t>(size());
    rep->capacity = static_cast<std::uint32_t>(capacity);
    rep->index = ix;
    if (rep_) {
        // Members are moved as bytes, so the old block is freed without destroying them.
        move_members(reinterpret_cast<Member*>(rep + 1), members(), rep_->size);
        ObjectIndex::free(rep_->index);
        detail::free_block(rep_);
    }
    rep_ = rep;
    // The new index is filled from scratch, since its slot count depends on the new capacity; for
    // example 16 members growing to 32 get 32 + 16 + 1 = 49 slots.
    if (ix) {
        const Member* m = members();
        for (std::uint32_t k = 0; k < rep_->size; ++k) ix->add(k, name_hash(m[k].first.view()));
    }
}

void Object::reserve(std::size_t n) {
    // Never shrinks: a smaller `n` does nothing.
    if (n > capacity()) grow(n);
}

std::ptrdiff_t Object::position(std::string_view name) const noexcept {
    if (!rep_) return -1;
    const Member* m = members();
    // With an index a lookup probes slots; without one (capacity below kIndexFrom) it compares
    // names in order.
    if (const ObjectIndex* ix = index_of(rep_)) return ix->find(m, name, name_hash(name));
    for (std::uint32_t k = 0; k < rep_->size; ++k)
        if (m[k].first.view() == name) return k;
    return -1;
}

void Object::append_new(Value&& name, Value&& value) noexcept {
    const std::uint32_t k = rep_->size;
    // The hash is taken before place empties `name`; it is needed only when an index exists.
    const std::uint32_t hash = rep_->index ? name_hash(name.text()) : 0;
    place(members() + k, std::move(name), std::move(value));
    ++rep_->size;
    if (ObjectIndex* ix = index_of(rep_)) ix->add(k, hash);
}

Object::iterator Object::find(std::string_view name) noexcept {
    const std::ptrdiff_t p = position(name);
    return p < 0 ? end() : iterator(members() + p);
}

Object::const_iterator Object::find(std::string_view name) const noexcept {
    const std::ptrdiff_t p = position(name);
    return p < 0 ? end() : const_iterator(members() + p);
}

Value& Object::at(std::string_view name) {
    auto it = find(name);
    if (it == end()) throw std::out_of_range("no member " + std::string(name));
    return it.value();
}

const Value& Object::at(std::string_view name) const {
    auto it = find(name);
    if (it == end()) throw std::out_of_range("no member " + std::string(name));
    return it.value();
}

std::pair<Object::iterator, bool> Object::insert_or_assign(std::string_view name, Value value) {
    const std::ptrdiff_t p = position(name);
    if (p >= 0) {
        members()[p].second = std::move(value);
        return {iterator(members() + p), false};
    }
    Value n = Value::string(name);
    // Capacity goes 0, 4, 8, 16, 32, so an object filled this way first gets an index when it
    // grows to 32.
    if (size() == capacity()) grow(capacity() ? 2 * capacity() : 4);
    append_new(std::move(n), std::move(value));
    return {end() - 1, true};
}

std::pair<Object::iterator, bool> Object::insert(std::pair<std::string, Value> member) {
    const std::ptrdiff_t p = position(member.first);
    // An existing name leaves `member.second` unused and the member unchanged.
    if (p >= 0) return {iterator(members() + p), false};
    Value n = Value::string(member.first);
    if (size() == capacity()) grow(capacity() ? 2 * capacity() : 4);
    append_new(std::move(n), std::move(member.second));
    return {end() - 1, true};
}

std::size_t Object::erase(std::string_view name) {
    const std::ptrdiff_t found = position(name);
    if (found < 0) return 0;
    const auto p = static_cast<std::uint32_t>(found);
    const std::uint32_t count = rep_->size;
    if (ObjectIndex* ix = index_of(rep_)) {
        // The searched name equals the stored one, so its hash finds the member's slot; then
        // positions p + 1 to count - 1 drop by one.
        ix->remove(ix->slot_of(p, name_hash(name)));
        ix->renumber(p + 1, count, -1);
    }
    Member* m = members();
    // The member is destroyed first and the rest is moved over its room as bytes.
    m[p].~Member();
    move_members(m + p, m + p + 1, count - p - 1);
    --rep_->size;
    return 1;
}

void Object::swap_neighbours(std::size_t pos) noexcept {
    Member* m = members();
    const auto p = static_cast<std::uint32_t>(pos);
    if (ObjectIndex* ix = index_of(rep_)) {
        // Both slots are found before either entry changes, since pos1 is position + 1; for p = 3
        // the entries go from 4 and 5 to 5 and 4.
        const std::uint32_t a = ix->slot_of(p, name_hash(m[p].first.view()));
        const std::uint32_t b = ix->slot_of(p + 1, name_hash(m[p + 1].first.view()));
        ix->slot()[a].pos1 = p + 2;
        ix->slot()[b].pos1 = p + 1;
    }
    alignas(Member) unsigned char keep[sizeof(Member)];
    std::memcpy(keep, static_cast<const void*>(m + p), sizeof(Member));
    move_members(m + p, m + p + 1, 1);
    std::memcpy(static_cast<void*>(m + p + 1), keep, sizeof(Member));
}

void Object::rename(std::size_t pos, std::string_view name) {
    // Made before the index is touched, so a failed allocation leaves name and index as they were.
    Value n = Value::string(name);  // the only step that can fail
    Member& m = members()[pos];
    const auto p = static_cast<std::uint32_t>(pos);
    if (ObjectIndex* ix = index_of(rep_)) {
        // The old name's hash locates the slot; the count of members is unchanged, so the index
        // has room for the re-add.
        ix->remove(ix->slot_of(p, name_hash(m.first.view())));
        ix->add(p, name_hash(name));
    }
    m.first.v_ = std::move(n);
}

std::optional<std::size_t> Object::put(std::size_t at, std::string_view name, Value value) {
    const std::size_t count = size();
    // For example at = 9 with 5 members becomes 5, the end.
    if (at > count) at = count;
    const std::ptrdiff_t found = position(name);
    if (found >= 0) {
        const auto p = static_cast<std::uint32_t>(found);
        Member* m = members();
        m[p].second = std::move(value);
        // When p <= at the member already stands at the first of its two places and stays there.
        if (p > at) {
            // The member moves up to `at`; those between move down one place.
            if (ObjectIndex* ix = index_of(rep_)) {
                // The slot is found before renumbering, which would give the member at p - 1 this
                // member's pos1 of p + 1.
                const std::uint32_t i = ix->slot_of(p, name_hash(name));
                ix->renumber(static_cast<std::uint32_t>(at), p, 1);
                ix->slot()[i].pos1 = static_cast<std::uint32_t>(at) + 1;
            }
            alignas(Member) unsigned char keep[sizeof(Member)];
            std::memcpy(keep, static_cast<const void*>(m + p), sizeof(Member));
            move_members(m + at + 1, m + at, p - at);
            std::memcpy(static_cast<void*>(m + at), keep, sizeof(Member));
        }
        return static_cast<std::size_t>(p);
    }
    Value n = Value::string(name);
    // Every member from `at` on moves up one; for count 5 and at 2, those at 2, 3 and 4 go to 3, 4
    // and 5.
    if (count == capacity()) grow(count ? 2 * count : 4);
    Member* m = members();
    move_members(m + at + 1, m + at, count - at);
    place(m + at, std::move(n), std::move(value));
    ++rep_->size;
    if (ObjectIndex* ix = index_of(rep_)) {
        // Renumbered before the new entry is added, so the new entry is not shifted too.
        ix->renumber(static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(count), 1);
        ix->add(static_cast<std::uint32_t>(at), name_hash(name));
    }
    return std::nullopt;
}

// Delegating to the empty object first, so that a copy that runs out of memory
// half-way is destroyed, and nothing is left behind.
Object::Object(const Object& other) : Object() {
    if (other.empty()) return;
    // Capacity is exactly the other's size, so every append_new below has room and an index exists
    // only from kIndexFrom members on.
    reserve(other.size());
    for (const Member& m : other) {
        Value name(m.first.v_);
        Value value(m.second);
        append_new(std::move(name), std::move(value));
    }
}

Object& Object::operator=(const Object& other) {
    if (this != &other) {
        // If the copy throws, *this is untouched.
        Object tmp(other);
        *this = std::move(tmp);
    }
    return *this;
}

Object& Object::operator=(Object&& other) noexcept {
    if (this != &other) {
        // The old contents end up in `tmp` and are destroyed with it.
        Object tmp(std::move(other));
        std::swap(rep_, tmp.rep_);
    }
    return *this;
}

Object::~Object() {
    if (!rep_) return;
    Member* m = members();
    // Each member is destroyed before its block is freed, unlike in grow, where the members are
    // moved.
    for (std::uint32_t k = 0; k < rep_->size; ++k) m[k].~Member();
    ObjectIndex::free(rep_->index);
    detail::free_block(rep_);
}

}  // namespace qv
