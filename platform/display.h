// Where a top-level window goes on the host's displays. On GTK a window's best size
// can follow what it shows (every row of a tree, every line of a text), so each
// window is fitted to its content and then kept within the work area of a display.
#pragma once

#include <wx/gdicmn.h>

class wxTopLevelWindow;
class wxWindow;

namespace platform {

// The work area (the display less its panels and docks) of the display that holds
// most of `window`; the first display's when the window lies on none.
wxRect work_area(const wxWindow* window);

// Fits `window` to its content, limits its size to the work area and centres it
// there. With `near` given, the work area is that of `near`'s display and the window
// is centred on `near`, moved only as far as it takes to stay inside the work area.
void fit_to_display(wxTopLevelWindow* window, const wxWindow* near = nullptr);

}  // namespace platform
