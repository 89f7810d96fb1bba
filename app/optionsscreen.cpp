#include "app/mywin.h"

// Not built yet: filled in by its own change.
void Mywin::optionsscreen() {}
void Mywin::save_settings(wxEvent*) {}
