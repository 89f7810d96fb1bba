// Key paths into the document, item data encoding and the item texts.
// No dependency on the GUI toolkit.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/model/value.h"

namespace qv {

// One step from a tree item's parent to the item: a member name (string), an index
// (integer) or, last in a path, a scalar value itself.
using KeyPath = Array;

// The value at the path, inside the document (not a copy). Empty path: the document.
// A step into a string gives a new one-character string, which lives in a per-thread
// slot until the next such step: it is no place in the document.
Value& getFromDict(Value& dataDict, const KeyPath& mapList);
const Value& getFromDict(const Value& dataDict, const KeyPath& mapList);

// Stores `value` at the path and returns `dic`. The empty path stores nothing.
// Throws ModelError; a failing call leaves the document as it was.
Value& SetInDict(Value& dic, const KeyPath& keys, Value value);

// Removes the place named by the path and returns `dataDict`. The empty path fails.
Value& DeleteDict(Value& dataDict, const KeyPath& keys);

// Tree item data: the compact JSON text of a path element or scalar, as UTF-8 bytes.
std::string corrected(const Value& i);
// The path element that item data encodes. Throws DecodeError for bytes that are not JSON.
Value uncorrected(const std::string& i);

// The text a tree shows for a scalar: a string unchanged, an integer in decimal,
// "True"/"False", "None" for null, a float as float_text gives it. A container has
// none (ModelError).
std::string plain_text(const Value& v);

// Shortest round-trip digits; positional with ".0" for decimal exponents -4..15,
// scientific otherwise; "nan", "inf", "-inf".
std::string float_text(double d);

// The text of an item that an editing command makes or changes: "Object node with N
// subitems", "Array node with N subitems", "null", or the plain text. `key` is unused.
std::string make_value(const Value& key, const Value& value);

// Member edits that keep every other member in its place. Each changes the object in
// place and touches only the members concerned and its index; when one throws (for
// want of memory), the object is as it was.

// Puts the member `name` with `value` before position `at` (0 to size(); beyond is the
// end). A name that already was a member stands once, at the first of its two places,
// with the new value. Returns the member's former position, if it had one.
std::optional<std::size_t> put_member(Object& members, std::size_t at, std::string_view name, Value value);

// Exchanges the members at `pos` and `pos + 1`. Throws ModelError when either is missing.
void swap_members(Object& members, std::size_t pos);

// Gives the member `oldname` the name `newname` in its place. Returns false and changes
// nothing when there is no member `oldname`, or `newname` is another member's.
bool rename_member(Object& members, std::string_view oldname, std::string_view newname);

}  // namespace qv
