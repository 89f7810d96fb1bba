#include "app/mywin.h"

// Not built yet: filled in by its own change.
wxString Mywin::ask(const wxString& msg, const wxString& default_value) { return default_value; }
