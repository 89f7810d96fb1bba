#include "app/mywin.h"

// Not built yet: filled in by its own change.
void Mywin::changerootnode(wxEvent*) {}
void Mywin::changetype() {}
void Mywin::todict(wxEvent*) {}
void Mywin::tolist(wxEvent*) {}
