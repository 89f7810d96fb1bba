#include "app/mywin.h"

// Not built yet: filled in by its own change.
void Mywin::edit_label() {}
