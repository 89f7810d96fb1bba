#include "app/mywin.h"

// Not built yet: filled in by its own change.
void Mywin::keypress(wxKeyEvent& event) { event.Skip(); }
void Mywin::delete_item() {}
