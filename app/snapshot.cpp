#include "app/mywin.h"

// Not built yet: filled in by its own change.
std::vector<wxTreeItemId> Mywin::getkids(wxTreeCtrl*, const wxTreeItemId&) { return {}; }
std::pair<Structure, Structure> Mywin::getmetadata(const wxTreeItemId&, const wxTreeItemId&) { return {}; }
Structure Mywin::get_structure(const wxTreeItemId&) { return {}; }
void Mywin::swapmetadata(const wxTreeItemId&, const wxTreeItemId&, const std::pair<Structure, Structure>&) {}
void Mywin::build_structure(const wxTreeItemId&, const Structure&) {}
