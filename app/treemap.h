// The mapping of the document onto the tree control.
#pragma once

#include <wx/treectrl.h>

#include "app/core/value.h"

// Appends below `parent` the items for `data`: one item per member or element, a
// value item under each scalar member, one item for a scalar document. Depth first,
// each item last among its siblings. Expands, selects and marks nothing.
void create_tree_from_json(const wxTreeItemId& parent, const qv::Value& data, wxTreeCtrl* tree);
