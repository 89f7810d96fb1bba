// The mapping of the document onto the tree control.
#pragma once

#include <cstdint>
#include <string>

#include <wx/treectrl.h>

#include "app/model/value.h"

class ItemData;

// Appends below `parent` the items for `data`: one item per member or element, a
// value item under each scalar member, one item for a scalar document. Depth first,
// each item last among its siblings. Expands, selects and marks nothing.
void create_tree_from_json(const wxTreeItemId& parent, const qv::Value& data, wxTreeCtrl* tree);

// The focused item, or an invalid one: the hidden root, which GTK leaves current
// after every fill, is no item the user can act on.
wxTreeItemId focused_item(wxTreeCtrl* tree, const wxTreeItemId& root);

// The item's path element data, or nullptr for an item without (a container's value item).
ItemData* item_data(wxTreeCtrl* tree, const wxTreeItemId& item);

// Gives the item these data bytes, or takes its data away. The tree does not free the
// data an item held before, so it is changed in place or deleted here.
void set_item_data(wxTreeCtrl* tree, const wxTreeItemId& item, std::string bytes);
void clear_item_data(wxTreeCtrl* tree, const wxTreeItemId& item);

// Numbers the element items after `item` among its siblings `first`, `first + 1`, ...,
// in one walk; items without data are passed over.
void renumber_after(wxTreeCtrl* tree, const wxTreeItemId& item, std::int64_t first);

// An empty array or object: the only documents whose root may change its kind. A
// scalar root (the empty string, 0, false, null) holds a value and counts as filled.
bool is_empty_document(const qv::Value& json);
