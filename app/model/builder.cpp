// How the reader builds containers: arrays and objects at their final size, each name
// of an object checked against the others through its index as it is placed.
#include "app/model/builder.h"

#include "app/model/object_index.h"

namespace qv::detail {

namespace {

// Places the members read from `pairs` into `m`, which may be `pairs` itself: a member
// is never written after the place it is read from. Returns how many were placed.
std::uint32_t place_members(Member* m, Value* pairs, std::size_t count, ObjectIndex* ix) noexcept {
    // A large object's names land in slots all over its index: the slots of the names
    // a little ahead are fetched while the current one is placed.
    constexpr std::size_t kAhead = 16;
    std::uint32_t ahead[kAhead];
    auto hash_of = [&](std::size_t k) {
        const std::uint32_t h = name_hash(pairs[2 * k].str());
        __builtin_prefetch(&ix->slot()[ix->home(h)], 1);
        ahead[k % kAhead] = h;
    };
    if (ix)
        for (std::size_t k = 0; k < count && k < kAhead; ++k) hash_of(k);
    std::uint32_t size = 0;
    for (std::size_t k = 0; k < count; ++k) {
        Value* name = pairs + 2 * k;
        const std::string_view text = name->str();
        std::ptrdiff_t found = -1;
        if (!ix) {
            for (std::uint32_t j = 0; j < size; ++j)
                if (m[j].first.view() == text) {
                    found = j;
                    break;
                }
        } else {
            const std::uint32_t hash = ahead[k % kAhead];
            if (k + kAhead < count) hash_of(k + kAhead);
            found = ix->find_or_add(m, text, hash, size);
        }
        if (found >= 0) {
            m[found].second = std::move(name[1]);
            *name = Value();
            continue;
        }
        Value* to = reinterpret_cast<Value*>(m + size);
        if (to != name) relocate(to, name, 2);
        ++size;
    }
    return size;
}

}  // namespace

Value Builder::array(Value* items, std::size_t count) {
    Array a;
    if (count) {
        a.grow(count);
        relocate(a.data(), items, count);
        a.rep_->size = static_cast<std::uint32_t>(count);
    }
    return Value::array(std::move(a));
}

Value Builder::object(Value* pairs, std::size_t members) {
    Object o;
    if (members) {
        o.grow(members);
        o.rep_->size = place_members(o.members(), pairs, members, static_cast<ObjectIndex*>(o.rep_->index));
    }
    return Value::object(std::move(o));
}

Value Builder::adopt_array(Scratch& stack) {
    const std::size_t count = stack.size();
    if (count > kMaxItems) throw std::length_error("too many items in one container");
    Array a;
    a.rep_ = static_cast<Block*>(stack.release());
    a.rep_->size = static_cast<std::uint32_t>(count);
    a.rep_->capacity = static_cast<std::uint32_t>(count);
    a.rep_->index = nullptr;
    return Value::array(std::move(a));
}

Value Builder::adopt_object(Scratch& stack) {
    const std::size_t members = stack.size() / 2;
    if (members > kMaxItems) throw std::length_error("too many items in one container");
    // The index is had first: should it fail, the stack still holds every item.
    ObjectIndex* ix = members >= Object::kIndexFrom ? ObjectIndex::make(members) : nullptr;
    Object o;
    o.rep_ = static_cast<Block*>(stack.release());
    o.rep_->size = 0;
    o.rep_->capacity = static_cast<std::uint32_t>(members);
    o.rep_->index = ix;
    Member* m = o.members();
    o.rep_->size = place_members(m, reinterpret_cast<Value*>(m), members, ix);
    return Value::object(std::move(o));
}

}  // namespace qv::detail
