// Find in the tree: the pre-order walk over the tree's items (collapsed branches
// included) and the case-folded search along it.
#pragma once

#include <string>
#include <vector>

#include <wx/treectrl.h>

class Mywin;

// The item after `item` in pre-order (an item, its children with their subtrees,
// then its next sibling), or an invalid item after the last one. Changes nothing.
wxTreeItemId get_next_tree_item(wxTreeCtrl* tree, const wxTreeItemId& item);

// The same walk as a cursor that keeps its place among each level's siblings, so a
// whole walk costs one visit per item: the generic tree finds an item's next sibling
// by searching its parent's children, which would make a long walk quadratic.
class TreeWalk {
public:
    TreeWalk(wxTreeCtrl* tree, const wxTreeItemId& start);
    const wxTreeItemId& item() const { return current_; }
    // Moves to the next item; false (and an invalid item) at the end of the tree.
    bool next();

private:
    struct Level {
        wxTreeItemId parent;
        wxTreeItemIdValue cookie = nullptr;
        wxTreeItemId child;      // the ancestor (or item) at this level
        bool positioned = false; // cookie stands right after `child`
    };
    wxTreeCtrl* tree_;
    wxTreeItemId current_;
    std::vector<Level> levels_;  // innermost last
};

// The search of one Find in the tree: the first item from `item` on, `item` itself
// included, whose text contains the search text, both folded to lower case.
class search_forward_from {
public:
    search_forward_from(const wxString& text, Mywin* window, wxTreeCtrl* tree);
    wxTreeItemId operator()(const wxTreeItemId& item) const;

private:
    std::u32string folded_;
    Mywin* window_;
    wxTreeCtrl* tree_;
};
