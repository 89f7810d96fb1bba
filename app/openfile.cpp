#include "app/mywin.h"

// Not built yet: filled in by its own change.
void Mywin::openfile(wxEvent*) {}
void Mywin::savefile(wxEvent*) {}
