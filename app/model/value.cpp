// The document model: construction, copying, destruction and comparison of values,
// and the object's members with their index. No dependency on the GUI toolkit.
// Copying and destruction walk the tree with an explicit stack, so a document of any
// depth neither overflows the stack nor leaks.
#include "app/model/value.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "app/model/numtext.h"
#include "app/model/pages.h"
#include "app/model/pool.h"

namespace qv {

namespace {

// True for "-?[0-9]+" with no other characters.
bool is_decimal(std::string_view t) {
    std::size_t i = (!t.empty() && t[0] == '-') ? 1 : 0;
    if (i == t.size()) return false;
    for (; i < t.size(); ++i)
        if (t[i] < '0' || t[i] > '9') return false;
    return true;
}

const char* kind_name(Kind k) {
    switch (k) {
        case Kind::Null: return "null";
        case Kind::False:
        case Kind::True: return "a boolean";
        case Kind::Integer: return "an integer";
        case Kind::Float: return "a floating-point number";
        case Kind::String: return "a string";
        case Kind::Array: return "an array";
        case Kind::Object: return "an object";
    }
    return "a value";
}

[[noreturn]] void wrong_kind(Kind have, const char* want) {
    throw ModelError(std::string("Expected ") + want + ", found " + kind_name(have));
}

std::uint64_t load64(const char* p) noexcept {
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

std::uint32_t load32(const char* p) noexcept {
    std::uint32_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// A multiply-and-fold over eight bytes at a time, then a final mix: names are short,
// and the index needs only well-spread bits, not a hash that is kept anywhere.
std::uint32_t name_hash(std::string_view s) noexcept {
    constexpr std::uint64_t kMul = 0x9E3779B97F4A7C15ull;
    const char* p = s.data();
    const std::size_t n = s.size();
    std::uint64_t h = (n + 1) * kMul;
    auto fold = [&](std::uint64_t w) {
        h = (h ^ w) * kMul;
        h ^= h >> 32;
    };
    if (n >= 8) {
        std::size_t k = 0;
        for (; k + 8 < n; k += 8) fold(load64(p + k));
        fold(load64(p + n - 8));  // the last eight bytes, overlapping the word before
    } else if (n >= 4) {
        fold(load32(p) | std::uint64_t(load32(p + n - 4)) << 32);
    } else if (n) {
        fold(std::uint64_t(std::uint8_t(p[0])) | std::uint64_t(std::uint8_t(p[n / 2])) << 8 |
             std::uint64_t(std::uint8_t(p[n - 1])) << 16);
    }
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 32;
    return static_cast<std::uint32_t>(h);
}

// Moves the bytes of `n` values from `from` to `to` and leaves the sources null.
void relocate(Value* to, Value* from, std::size_t n) noexcept {
    std::memcpy(static_cast<void*>(to), static_cast<const void*>(from), n * sizeof(Value));
    for (std::size_t k = 0; k < n; ++k) new (from + k) Value();
}

}  // namespace

// -------------------------------------------------------------------------- Array

namespace {

constexpr std::size_t kMaxItems = std::numeric_limits<std::uint32_t>::max() / 2;

// A block for `capacity` items of `item` bytes, its head set to hold `size` of them.
detail::Block* new_container_block(std::size_t capacity, std::size_t item) {
    if (capacity > kMaxItems) throw std::length_error("too many items in one container");
    const std::size_t bytes = sizeof(detail::Block) + capacity * item;
    auto* rep = static_cast<detail::Block*>(detail::small_block(bytes));
    rep->size = 0;
    rep->capacity = static_cast<std::uint32_t>(capacity);
    rep->index = nullptr;
    return rep;
}

void free_container_block(detail::Block* rep, std::size_t item) noexcept {
    if (rep) detail::free_small_block(rep, sizeof(detail::Block) + std::size_t(rep->capacity) * item);
}

}  // namespace

static_assert(sizeof(detail::Block) == sizeof(Value), "a block's head takes one value's room");
static_assert(sizeof(Array) == sizeof(void*) && alignof(Array) <= alignof(void*), "an array is held inside its value");

Array::Array(std::initializer_list<Value> values) {
    reserve(values.size());
    for (const Value& v : values) push_back(v);
}

Array::Array(const Array& other) {
    reserve(other.size());
    for (const Value& v : other) push_back(v);
}

Array& Array::operator=(const Array& other) {
    if (this != &other) {
        Array tmp(other);
        *this = std::move(tmp);
    }
    return *this;
}

Array& Array::operator=(Array&& other) noexcept {
    if (this != &other) {
        Array tmp(std::move(other));
        std::swap(rep_, tmp.rep_);
    }
    return *this;
}

Array::~Array() {
    clear();
    free_container_block(rep_, sizeof(Value));
}

void Array::grow(std::size_t capacity) {
    detail::Block* rep = new_container_block(capacity, sizeof(Value));
    if (rep_) {
        rep->size = rep_->size;
        std::memcpy(static_cast<void*>(rep + 1), static_cast<const void*>(data()), rep_->size * sizeof(Value));
        free_container_block(rep_, sizeof(Value));
    }
    rep_ = rep;
}

void Array::reserve(std::size_t n) {
    if (n > capacity()) grow(n);
}

void Array::clear() noexcept {
    if (!rep_) return;
    Value* v = data();
    for (std::uint32_t k = 0; k < rep_->size; ++k) v[k].~Value();
    rep_->size = 0;
}

void Array::push_back(const Value& v) {
    Value copy(v);  // before any growth: `v` may be one of the elements
    push_back(std::move(copy));
}

void Array::push_back(Value&& v) {
    if (size() == capacity()) {
        Value keep(std::move(v));  // `v` may be one of the elements
        grow(capacity() ? 2 * capacity() : 4);
        relocate(data() + rep_->size, &keep, 1);
    } else {
        relocate(data() + rep_->size, &v, 1);
    }
    ++rep_->size;
}

void Array::pop_back() noexcept {
    data()[rep_->size - 1].~Value();
    --rep_->size;
}

Array::iterator Array::insert(const_iterator pos, Value v) {
    const std::size_t at = static_cast<std::size_t>(pos - begin());
    if (size() == capacity()) grow(capacity() ? 2 * capacity() : 4);
    Value* d = data();
    std::memmove(static_cast<void*>(d + at + 1), static_cast<const void*>(d + at), (rep_->size - at) * sizeof(Value));
    relocate(d + at, &v, 1);
    ++rep_->size;
    return d + at;
}

Array::iterator Array::erase(const_iterator first, const_iterator last) {
    if (first == last) return const_cast<iterator>(first);
    Value* d = data();
    const std::size_t from = static_cast<std::size_t>(first - d), to = static_cast<std::size_t>(last - d);
    for (std::size_t k = from; k < to; ++k) d[k].~Value();
    std::memmove(static_cast<void*>(d + from), static_cast<const void*>(d + to), (rep_->size - to) * sizeof(Value));
    rep_->size -= static_cast<std::uint32_t>(to - from);
    return d + from;
}

Array::iterator Array::erase(const_iterator pos) { return erase(pos, pos + 1); }

bool operator==(const Array& a, const Array& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t k = 0; k < a.size(); ++k)
        if (!(a[k] == b[k])) return false;
    return true;
}

// ------------------------------------------------------------------------- Object

// The index of a large object: a hash of each name and the member it names, in slots
// at most two thirds full, so a probe stays short.
struct ObjectIndex {
    struct Slot {
        std::uint32_t pos1;  // the member's position + 1; 0 for an empty slot
        std::uint32_t hash;
    };
    std::uint32_t room;  // members it serves
    std::uint32_t slots;
    Slot slot[1];

    // Asked of the C library zeroed: pages it maps fresh are zero already, so a large
    // index is not written twice before its first slot is filled.
    static ObjectIndex* make(std::size_t room) {
        const std::size_t n = room + room / 2 + 1;
        const std::size_t bytes = sizeof(ObjectIndex) + (n - 1) * sizeof(Slot);
        auto* ix = static_cast<ObjectIndex*>(std::calloc(1, bytes));
        if (!ix) throw std::bad_alloc();
        detail::advise_large_pages(ix, bytes);
        ix->room = static_cast<std::uint32_t>(room);
        ix->slots = static_cast<std::uint32_t>(n);
        return ix;
    }
    static void free(void* ix) noexcept { std::free(ix); }
    std::uint32_t home(std::uint32_t hash) const noexcept {
        return static_cast<std::uint32_t>((static_cast<std::uint64_t>(hash) * slots) >> 32);
    }
    std::uint32_t next(std::uint32_t i) const noexcept { return i + 1 == slots ? 0 : i + 1; }
    void add(std::uint32_t pos, std::uint32_t hash) noexcept {
        std::uint32_t i = home(hash);
        while (slot[i].pos1) i = next(i);
        slot[i] = Slot{pos + 1, hash};
    }
    // The member of `m` with this name; or, when there is none, -1 after the name is
    // entered for position `pos`, in the slot where the search ended.
    std::ptrdiff_t find_or_add(const Member* m, std::string_view name, std::uint32_t hash, std::uint32_t pos) noexcept {
        for (std::uint32_t i = home(hash);; i = next(i)) {
            Slot& s = slot[i];
            if (!s.pos1) {
                s = Slot{pos + 1, hash};
                return -1;
            }
            if (s.hash == hash && m[s.pos1 - 1].first.view() == name) return s.pos1 - 1;
        }
    }
    // The member of `m` with this name, or -1.
    std::ptrdiff_t find(const Member* m, std::string_view name, std::uint32_t hash) const noexcept;
};

std::ptrdiff_t ObjectIndex::find(const Member* m, std::string_view name, std::uint32_t hash) const noexcept {
    for (std::uint32_t i = home(hash);; i = next(i)) {
        const Slot& s = slot[i];
        if (!s.pos1) return -1;
        if (s.hash == hash && m[s.pos1 - 1].first.view() == name) return s.pos1 - 1;
    }
}

namespace {

ObjectIndex* index_of(const detail::Block* rep) noexcept {
    return rep ? static_cast<ObjectIndex*>(rep->index) : nullptr;
}

}  // namespace

static_assert(sizeof(Object) == sizeof(void*) && alignof(Object) <= alignof(void*),
              "an object is held inside its value");

Member* Object::members() const noexcept { return rep_ ? reinterpret_cast<Member*>(rep_ + 1) : nullptr; }

std::size_t Object::size() const noexcept { return rep_ ? rep_->size : 0; }

Object::iterator Object::begin() noexcept { return iterator(members()); }
Object::iterator Object::end() noexcept { return iterator(rep_ ? members() + rep_->size : nullptr); }
Object::const_iterator Object::begin() const noexcept { return const_iterator(members()); }
Object::const_iterator Object::end() const noexcept {
    return const_iterator(rep_ ? members() + rep_->size : nullptr);
}

void Object::grow(std::size_t capacity) {
    detail::Block* rep = new_container_block(capacity, sizeof(Member));
    if (rep_) {
        rep->size = rep_->size;
        std::memcpy(static_cast<void*>(rep + 1), static_cast<const void*>(members()), rep_->size * sizeof(Member));
        ObjectIndex::free(rep_->index);
        free_container_block(rep_, sizeof(Member));
    }
    rep_ = rep;
}

void Object::drop_index() noexcept {
    if (!rep_) return;
    ObjectIndex::free(rep_->index);
    rep_->index = nullptr;
}

void Object::rebuild_index(std::size_t room) {
    drop_index();
    if (room < kIndexFrom) return;
    ObjectIndex* ix = ObjectIndex::make(room);
    rep_->index = ix;
    const Member* m = members();
    for (std::uint32_t k = 0; k < rep_->size; ++k) ix->add(k, name_hash(m[k].first.view()));
}

void Object::reserve(std::size_t n) {
    if (n > (rep_ ? rep_->capacity : 0)) grow(n);
}

std::uint32_t Object::lookup_hash(std::string_view name) const noexcept {
    return rep_ && (rep_->index || wants_index()) ? name_hash(name) : 0;
}

std::ptrdiff_t Object::position(std::string_view name, std::uint32_t hash) const {
    if (!rep_) return -1;
    const Member* m = members();
    // The object's own memory changes, not its members: the index is a cache of them.
    if (!rep_->index && wants_index()) const_cast<Object*>(this)->rebuild_index(rep_->capacity);
    if (const ObjectIndex* ix = index_of(rep_)) return ix->find(m, name, hash);
    for (std::uint32_t k = 0; k < rep_->size; ++k)
        if (m[k].first.view() == name) return k;
    return -1;
}

Member& Object::append(Value&& name, Value&& value, std::uint32_t hash) {
    if (!rep_ || rep_->size == rep_->capacity) grow(rep_ && rep_->capacity ? 2 * std::size_t(rep_->capacity) : 4);
    const std::uint32_t k = rep_->size;
    Member* m = members() + k;
    relocate(reinterpret_cast<Value*>(&m->first), &name, 1);
    relocate(&m->second, &value, 1);
    ++rep_->size;
    ObjectIndex* ix = index_of(rep_);
    if (ix && rep_->size > ix->room) {
        drop_index();
    } else if (ix) {
        ix->add(k, hash);
    }
    return *m;
}

Object::iterator Object::find(std::string_view name) {
    const std::ptrdiff_t p = position(name, lookup_hash(name));
    return p < 0 ? end() : iterator(members() + p);
}

Object::const_iterator Object::find(std::string_view name) const {
    const std::ptrdiff_t p = position(name, lookup_hash(name));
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
    const std::uint32_t hash = name_hash(name);
    const std::ptrdiff_t p = position(name, hash);
    if (p >= 0) {
        members()[p].second = std::move(value);
        return {iterator(members() + p), false};
    }
    return {iterator(&append(Value::string(name), std::move(value), hash)), true};
}

std::pair<Object::iterator, bool> Object::insert(std::pair<std::string, Value> member) {
    const std::uint32_t hash = name_hash(member.first);
    const std::ptrdiff_t p = position(member.first, hash);
    if (p >= 0) return {iterator(members() + p), false};
    return {iterator(&append(Value::string(member.first), std::move(member.second), hash)), true};
}

std::size_t Object::erase(std::string_view name) {
    const std::ptrdiff_t p = position(name, lookup_hash(name));
    if (p < 0) return 0;
    Member* m = members();
    m[p].~Member();
    const std::size_t after = rep_->size - static_cast<std::size_t>(p) - 1;
    std::memmove(static_cast<void*>(m + p), static_cast<const void*>(m + p + 1), after * sizeof(Member));
    --rep_->size;
    drop_index();  // the members after it moved
    return 1;
}

Object::Object(const Object& other) {
    if (other.empty()) return;
    reserve(other.size());
    for (const Member& m : other) append(Value(m.first.v_), Value(m.second), name_hash(m.first.view()));
}

Object& Object::operator=(const Object& other) {
    if (this != &other) {
        Object tmp(other);
        *this = std::move(tmp);
    }
    return *this;
}

Object& Object::operator=(Object&& other) noexcept {
    if (this != &other) {
        Object tmp(std::move(other));
        std::swap(rep_, tmp.rep_);
    }
    return *this;
}

Object::~Object() {
    if (!rep_) return;
    Member* m = members();
    for (std::uint32_t k = 0; k < rep_->size; ++k) m[k].~Member();
    ObjectIndex::free(rep_->index);
    free_container_block(rep_, sizeof(Member));
}

// ------------------------------------------------------------------------- Builder

namespace {

// Runs `share(t)` for each t below `shares`, on threads of their own but the first;
// where no thread can be started, the shares left run here.
template <class Share>
void in_parallel(std::size_t shares, const Share& share) {
    std::vector<std::thread> threads;
    threads.reserve(shares);
    std::size_t t = 1;
    try {
        for (; t < shares; ++t) threads.emplace_back(share, t);
    } catch (const std::system_error&) {
    }
    share(0);
    for (std::size_t rest = t; rest < shares; ++rest) share(rest);
    for (std::thread& th : threads) th.join();
}

// True when no two of the `count` members of `m` have the same name, for a large
// object read whole. The names' hashes are sorted by their top bits into parts, and
// each part is checked in a small table that stays in the cache (one table for all
// would not, and each probe would wait on memory): names are compared only where
// their hashes agree. The names are read, never changed, so slices of them and the
// parts are shared out over the machine's cores.
bool names_unique(const Member* m, std::size_t count) {
    constexpr unsigned kBits = 8;
    constexpr std::size_t kParts = std::size_t(1) << kBits;
    constexpr std::size_t kPerShare = std::size_t(1) << 16;
    const std::size_t shares =
        std::max<std::size_t>(1, std::min<std::size_t>({std::thread::hardware_concurrency(), 8, count / kPerShare}));
    auto slice = [&](std::size_t t) { return std::make_pair(count * t / shares, count * (t + 1) / shares); };
    // The hashes in member order, then the entries sorted by part: the hash above, the
    // member's position + 1 below (0 marks an empty slot of a table).
    const std::size_t bytes = count * (sizeof(std::uint32_t) + sizeof(std::uint64_t));
    std::unique_ptr<void, void (*)(void*)> keep(detail::new_block_memory(bytes), [](void* b) { ::operator delete(b); });
    auto* sorted = static_cast<std::uint64_t*>(keep.get());
    auto* hashes = reinterpret_cast<std::uint32_t*>(sorted + count);
    // Each share's count of names in each part, then where its names of that part go.
    std::vector<std::size_t> at(shares * kParts, 0);
    in_parallel(shares, [&](std::size_t t) {
        std::size_t* mine = at.data() + t * kParts;
        for (auto [k, end] = slice(t); k < end; ++k) {
            hashes[k] = name_hash(m[k].first.view());
            ++mine[hashes[k] >> (32 - kBits)];
        }
    });
    std::vector<std::size_t> start(kParts + 1, 0);
    std::size_t largest = 0;
    for (std::size_t p = 0, next = 0; p < kParts; ++p) {
        start[p] = next;
        for (std::size_t t = 0; t < shares; ++t) {
            const std::size_t n = at[t * kParts + p];
            at[t * kParts + p] = next;
            next += n;
        }
        largest = std::max(largest, next - start[p]);
        start[p + 1] = next;
    }
    in_parallel(shares, [&](std::size_t t) {
        std::size_t* mine = at.data() + t * kParts;
        for (auto [k, end] = slice(t); k < end; ++k)
            sorted[mine[hashes[k] >> (32 - kBits)]++] = std::uint64_t(hashes[k]) << 32 | (k + 1);
    });
    std::size_t slots = 16;
    while (slots < 2 * largest) slots *= 2;
    std::atomic<bool> twice{false};
    in_parallel(shares, [&](std::size_t t) {
        std::vector<std::uint64_t> table(slots);
        for (std::size_t p = t; p < kParts && !twice.load(std::memory_order_relaxed); p += shares) {
            std::fill(table.begin(), table.end(), 0);
            for (std::size_t e = start[p]; e < start[p + 1]; ++e) {
                const std::uint64_t entry = sorted[e];
                const std::uint32_t hash = static_cast<std::uint32_t>(entry >> 32);
                for (std::size_t i = hash & (slots - 1);; i = (i + 1) & (slots - 1)) {
                    if (!table[i]) {
                        table[i] = entry;
                        break;
                    }
                    if (table[i] >> 32 == hash &&
                        m[std::uint32_t(table[i]) - 1].first.view() == m[std::uint32_t(entry) - 1].first.view()) {
                        twice = true;
                        return;
                    }
                }
            }
        }
    });
    return !twice;
}

// Places the members read from `pairs` into `m`, which may be `pairs` itself: a member
// is never written after the place it is read from. Returns how many were placed.
std::uint32_t place_members(Member* m, Value* pairs, std::size_t count, ObjectIndex* ix) {
    // A large object's names land in slots all over its index: the slots of the names
    // a little ahead are fetched while the current one is placed.
    constexpr std::size_t kAhead = 16;
    std::uint32_t ahead[kAhead];
    auto hash_of = [&](std::size_t k) {
        const std::uint32_t h = name_hash(pairs[2 * k].str());
        __builtin_prefetch(&ix->slot[ix->home(h)], 1);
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

// Most large objects have no name twice: their members then stand as they were read,
// and their index waits for the first lookup. Otherwise the members are placed one
// by one, which keeps a name's first place and its last value.
constexpr std::size_t kCheckedFrom = std::size_t(1) << 16;

Value Builder::object(Value* pairs, std::size_t members) {
    Object o;
    if (members) {
        o.grow(members);
        Member* m = o.members();
        if (members >= kCheckedFrom) {
            relocate(reinterpret_cast<Value*>(m), pairs, 2 * members);
            pairs = reinterpret_cast<Value*>(m);
            o.rep_->size = static_cast<std::uint32_t>(members);  // owned from here
            if (names_unique(m, members)) return Value::object(std::move(o));
            o.rep_->index = ObjectIndex::make(members);  // should this fail, the object frees them
            o.rep_->size = 0;
        } else {
            o.rebuild_index(members);
        }
        o.rep_->size = place_members(m, pairs, members, index_of(o.rep_));
    }
    return Value::object(std::move(o));
}

Value Builder::adopt_array(void* block, std::size_t count, std::size_t slots) noexcept {
    Array a;
    a.rep_ = static_cast<detail::Block*>(block);
    a.rep_->size = static_cast<std::uint32_t>(count);
    a.rep_->capacity = static_cast<std::uint32_t>(std::min(slots, kMaxItems));
    a.rep_->index = nullptr;
    return Value::array(std::move(a));
}

Value Builder::adopt_object(void* block, std::size_t members, std::size_t slots) {
    Object o;
    o.rep_ = static_cast<detail::Block*>(block);
    o.rep_->size = 0;
    o.rep_->capacity = static_cast<std::uint32_t>(std::min(slots / 2, kMaxItems));
    o.rep_->index = nullptr;
    // From here the object owns the block: should the check or the index fail for
    // want of memory, the members not yet placed are still freed with the scratch items.
    Value* pairs = reinterpret_cast<Value*>(o.members());
    try {
        if (members >= kCheckedFrom && names_unique(o.members(), members)) {
            o.rep_->size = static_cast<std::uint32_t>(members);
            return Value::object(std::move(o));
        }
        o.rebuild_index(members);
    } catch (...) {
        for (std::size_t k = 0; k < 2 * members; ++k) pairs[k].~Value();
        o.rep_ = nullptr;
        ::operator delete(block);
        throw;
    }
    o.rep_->size = place_members(o.members(), pairs, members, index_of(o.rep_));
    return Value::object(std::move(o));
}

// -------------------------------------------------------------------------- Value

void Value::set_text(std::string_view bytes) {
    if (kind() == Kind::String && bytes.size() <= kInline) {
        s_.size = static_cast<std::uint8_t>(bytes.size());
        if (!bytes.empty()) std::memcpy(s_.text, bytes.data(), bytes.size());
        return;
    }
    const std::uint64_t n = bytes.size();
    if (n >> (8 * sizeof w_.block_size)) throw std::length_error("text too long");
    char* b = static_cast<char*>(detail::small_block(n));
    std::memcpy(b, bytes.data(), n);
    w_.aux = kind() == Kind::String ? kLong : 1;
    w_.block = b;
    for (std::size_t k = 0; k < sizeof w_.block_size; ++k) w_.block_size[k] = static_cast<std::uint8_t>(n >> (8 * k));
}

std::string_view Value::text() const noexcept {
    if (kind() == Kind::String && s_.size != kLong) return std::string_view(s_.text, s_.size);
    std::uint64_t n = 0;
    for (std::size_t k = 0; k < sizeof w_.block_size; ++k) n |= std::uint64_t(w_.block_size[k]) << (8 * k);
    return std::string_view(w_.block, n);
}

Array& Value::array_ref() noexcept { return *std::launder(reinterpret_cast<Array*>(w_.container)); }
const Array& Value::array_ref() const noexcept {
    return *std::launder(reinterpret_cast<const Array*>(w_.container));
}
Object& Value::object_ref() noexcept { return *std::launder(reinterpret_cast<Object*>(w_.container)); }
const Object& Value::object_ref() const noexcept {
    return *std::launder(reinterpret_cast<const Object*>(w_.container));
}

Value& Value::operator=(Value&& other) noexcept {
    if (this != &other) {
        // Take the other value first: it may live inside this one.
        Value tmp(std::move(other));
        release();
        std::memcpy(static_cast<void*>(this), static_cast<const void*>(&tmp), sizeof(Value));
        tmp.set_kind(Kind::Null);
    }
    return *this;
}

namespace {

// A copy of a scalar, or an empty container of the same kind sized for its content.
Value shallow_copy(const Value& src) {
    switch (src.kind()) {
        case Kind::Null: return Value();
        case Kind::False: return Value::boolean(false);
        case Kind::True: return Value::boolean(true);
        case Kind::Integer:
            return src.int_fits64() ? Value::integer(src.as_int64()) : Value::integer_text(src.int_text());
        case Kind::Float: return Value::floating(src.as_double());
        case Kind::String: return Value::string(src.str());
        case Kind::Array: {
            Array a;
            a.reserve(src.as_array().size());
            return Value::array(std::move(a));
        }
        case Kind::Object: {
            Object o;
            o.reserve(src.as_object().size());
            return Value::object(std::move(o));
        }
    }
    return Value();
}

}  // namespace

Value::Value(const Value& other) : Value() {
    Value result = shallow_copy(other);
    if (other.is_container()) {
        // Each container is filled completely before any child container is filled,
        // so the addresses of its elements are settled when they go on the stack.
        std::vector<std::pair<const Value*, Value*>> todo;
        todo.emplace_back(&other, &result);
        while (!todo.empty()) {
            auto [src, dst] = todo.back();
            todo.pop_back();
            if (src->is_array()) {
                Array& out = dst->as_array();
                for (const Value& e : src->as_array()) out.push_back(shallow_copy(e));
                const Array& in = src->as_array();
                for (std::size_t i = 0; i < in.size(); ++i)
                    if (in[i].is_container()) todo.emplace_back(&in[i], &out[i]);
            } else {
                // The source's names are unique already: no lookups.
                Object& out = dst->object_ref();
                for (const Member& m : src->object_ref())
                    out.append(Value(m.first.v_), shallow_copy(m.second), name_hash(m.first.view()));
                Member* o = out.members();
                std::size_t k = 0;
                for (const Member& m : src->object_ref()) {
                    if (m.second.is_container()) todo.emplace_back(&m.second, &o[k].second);
                    ++k;
                }
            }
        }
    }
    *this = std::move(result);
}

Value& Value::operator=(const Value& other) {
    if (this != &other) {
        Value tmp(other);
        *this = std::move(tmp);
    }
    return *this;
}

namespace {

// Moves the container children of a container into `pending`, leaving nulls behind.
void take_container_children(Value& v, std::vector<Value>& pending) {
    if (v.is_array()) {
        for (Value& e : v.as_array())
            if (e.is_container()) pending.push_back(std::move(e));
    } else if (v.is_object()) {
        Object& o = v.as_object();
        for (auto it = o.begin(); it != o.end(); ++it)
            if (it->second.is_container()) pending.push_back(std::move(it.value()));
    }
}

}  // namespace

void Value::release() noexcept {
    switch (kind()) {
        case Kind::String:
            if (s_.size == kLong) detail::free_small_block(w_.block, text().size());
            break;
        case Kind::Integer:
            if (w_.aux) detail::free_small_block(w_.block, text().size());
            break;
        case Kind::Array:
        case Kind::Object: {
            // Destroy depth first with a stack of our own: after its container children
            // are moved out, a container's own destructor recurses no further.
            std::vector<Value> pending;
            take_container_children(*this, pending);
            while (!pending.empty()) {
                Value cur = std::move(pending.back());
                pending.pop_back();
                take_container_children(cur, pending);
            }
            if (kind() == Kind::Array)
                array_ref().~Array();
            else
                object_ref().~Object();
            break;
        }
        default:
            break;
    }
    set_kind(Kind::Null);
}

Value Value::null() { return Value(); }

Value Value::boolean(bool b) {
    Value v;
    v.set_kind(b ? Kind::True : Kind::False);
    return v;
}

Value Value::integer(std::int64_t i) {
    Value v;
    v.set_kind(Kind::Integer);
    v.w_.i = i;
    return v;
}

Value Value::integer_text(std::string_view digits) {
    if (!is_decimal(digits)) throw ModelError("Not an integer: " + std::string(digits));
    bool neg = digits[0] == '-';
    std::size_t first = neg ? 1 : 0;
    while (first + 1 < digits.size() && digits[first] == '0') ++first;
    std::string norm = (neg && digits.substr(first) != "0" ? "-" : "") + std::string(digits.substr(first));
    std::int64_t i = 0;
    auto r = std::from_chars(norm.data(), norm.data() + norm.size(), i);
    if (r.ec == std::errc() && r.ptr == norm.data() + norm.size()) return integer(i);
    Value v;
    v.set_kind(Kind::Integer);
    v.set_text(norm);
    return v;
}

Value Value::floating(double d) {
    Value v;
    v.set_kind(Kind::Float);
    v.w_.d = d;
    return v;
}

Value Value::string(std::string_view utf8) {
    Value v;
    v.set_kind(Kind::String);
    v.set_text(utf8);
    return v;
}

Value Value::array() { return array(Array()); }

Value Value::array(Array elements) {
    Value v;
    new (v.w_.container) Array(std::move(elements));
    v.set_kind(Kind::Array);
    return v;
}

Value Value::object() { return object(Object()); }

Value Value::object(Object members) {
    Value v;
    new (v.w_.container) Object(std::move(members));
    v.set_kind(Kind::Object);
    return v;
}

bool Value::as_bool() const {
    if (!is_bool()) wrong_kind(kind(), "a boolean");
    return kind() == Kind::True;
}

bool Value::int_fits64() const { return kind() == Kind::Integer && !w_.aux; }

std::int64_t Value::as_int64() const {
    if (kind() != Kind::Integer) wrong_kind(kind(), "an integer");
    if (w_.aux) throw ModelError("Integer out of range: " + std::string(text()));
    return w_.i;
}

std::string Value::int_text() const {
    if (kind() != Kind::Integer) wrong_kind(kind(), "an integer");
    if (w_.aux) return std::string(text());
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, w_.i);
    return std::string(buf, r.ptr);
}

double Value::as_double() const {
    if (kind() == Kind::Float) return w_.d;
    if (kind() != Kind::Integer) wrong_kind(kind(), "a number");
    if (!w_.aux) return static_cast<double>(w_.i);
    return detail::text_to_double(text());
}

std::string_view Value::str() const {
    if (kind() != Kind::String) wrong_kind(kind(), "a string");
    return text();
}

const Array& Value::as_array() const {
    if (kind() != Kind::Array) wrong_kind(kind(), "an array");
    return array_ref();
}

Array& Value::as_array() {
    if (kind() != Kind::Array) wrong_kind(kind(), "an array");
    return array_ref();
}

const Object& Value::as_object() const {
    if (kind() != Kind::Object) wrong_kind(kind(), "an object");
    return object_ref();
}

Object& Value::as_object() {
    if (kind() != Kind::Object) wrong_kind(kind(), "an object");
    return object_ref();
}

std::size_t Value::size() const {
    if (kind() == Kind::Array) return array_ref().size();
    if (kind() == Kind::Object) return object_ref().size();
    wrong_kind(kind(), "an array or an object");
}

namespace {

// Integers are exact at any size, so an integer and a float compare by exact value.
bool numbers_equal(const Value& a, const Value& b) {
    auto as_num_kind = [](const Value& v) {
        if (v.is_bool()) return Kind::Integer;
        return v.kind();
    };
    auto int_of = [](const Value& v) -> std::int64_t { return v.is_bool() ? (v.as_bool() ? 1 : 0) : v.as_int64(); };
    Kind ka = as_num_kind(a), kb = as_num_kind(b);
    bool a_fits = a.is_bool() || a.int_fits64();
    bool b_fits = b.is_bool() || b.int_fits64();
    if (ka == Kind::Float && kb == Kind::Float) return a.as_double() == b.as_double();
    if (ka == Kind::Integer && kb == Kind::Integer) {
        if (a_fits && b_fits) return int_of(a) == int_of(b);
        if (a_fits != b_fits) return false;  // big integers never fit in 64 bits
        return a.int_text() == b.int_text();
    }
    // One integer, one float.
    const Value& iv = ka == Kind::Integer ? a : b;
    double d = ka == Kind::Float ? a.as_double() : b.as_double();
    bool fits = ka == Kind::Integer ? a_fits : b_fits;
    if (!std::isfinite(d) || std::trunc(d) != d) return false;
    if (fits) {
        // Doubles from -2^63 up to (not including) 2^63 convert exactly.
        if (d < -9223372036854775808.0 || d >= 9223372036854775808.0) return false;
        return static_cast<std::int64_t>(d) == int_of(iv);
    }
    return detail::integral_double_text(d) == iv.int_text();
}

bool scalar_equal(const Value& a, const Value& b) {
    bool an = a.is_number() || a.is_bool(), bn = b.is_number() || b.is_bool();
    if (an || bn) return an && bn && numbers_equal(a, b);
    if (a.kind() != b.kind()) return false;
    if (a.is_string()) return a.str() == b.str();
    return true;  // null and null
}

}  // namespace

bool operator==(const Value& a, const Value& b) {
    std::vector<std::pair<const Value*, const Value*>> todo;
    todo.emplace_back(&a, &b);
    while (!todo.empty()) {
        auto [x, y] = todo.back();
        todo.pop_back();
        if (x->is_container() || y->is_container()) {
            if (x->kind() != y->kind() || x->size() != y->size()) return false;
            if (x->is_array()) {
                const Array& xa = x->as_array();
                const Array& ya = y->as_array();
                for (std::size_t i = 0; i < xa.size(); ++i) todo.emplace_back(&xa[i], &ya[i]);
            } else {
                const Object& yo = y->as_object();
                for (const auto& m : x->as_object()) {
                    auto it = yo.find(m.first);
                    if (it == yo.end()) return false;
                    todo.emplace_back(&m.second, &it->second);
                }
            }
        } else if (!scalar_equal(*x, *y)) {
            return false;
        }
    }
    return true;
}

bool Value::identical(const Value& other) const {
    std::vector<std::pair<const Value*, const Value*>> todo;
    todo.emplace_back(this, &other);
    while (!todo.empty()) {
        auto [x, y] = todo.back();
        todo.pop_back();
        if (x->kind() != y->kind()) return false;
        switch (x->kind()) {
            case Kind::Integer:
                if (x->w_.aux != y->w_.aux || (x->w_.aux ? x->text() != y->text() : x->w_.i != y->w_.i)) return false;
                break;
            case Kind::Float:
                if (std::memcmp(&x->w_.d, &y->w_.d, sizeof(double)) != 0) return false;
                break;
            case Kind::String:
                if (x->text() != y->text()) return false;
                break;
            case Kind::Array: {
                const Array& xa = x->array_ref();
                const Array& ya = y->array_ref();
                if (xa.size() != ya.size()) return false;
                for (std::size_t i = 0; i < xa.size(); ++i) todo.emplace_back(&xa[i], &ya[i]);
                break;
            }
            case Kind::Object: {
                const Object& xo = x->object_ref();
                const Object& yo = y->object_ref();
                if (xo.size() != yo.size()) return false;
                auto yi = yo.begin();
                for (auto xi = xo.begin(); xi != xo.end(); ++xi, ++yi) {
                    if (xi->first != yi->first) return false;
                    todo.emplace_back(&xi->second, &yi->second);
                }
                break;
            }
            default:
                break;
        }
    }
    return true;
}

}  // namespace qv
