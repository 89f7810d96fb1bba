// Fitting a top-level window into the work area of its display.
#include "platform/display.h"

#include <algorithm>

#include <wx/display.h>
#include <wx/toplevel.h>

namespace platform {

wxRect work_area(const wxWindow* window) {
    int index = window ? wxDisplay::GetFromWindow(window) : wxNOT_FOUND;
    if (index == wxNOT_FOUND) index = 0;
    return wxDisplay(static_cast<unsigned>(index)).GetClientArea();
}

void fit_to_display(wxTopLevelWindow* window, const wxWindow* near) {
    const wxRect area = work_area(near ? near : window);
    // A window that took its sizer's minimum as its own would refuse the limit.
    wxSize least = window->GetMinSize();
    if (least.x > area.width || least.y > area.height) {
        window->SetMinSize(wxSize(std::min(least.x, area.width), std::min(least.y, area.height)));
    }

    // Fitting is giving the window its best size; the limit is applied before the
    // size reaches the display, which refuses windows wider or taller than 32767
    // pixels. The best size is cached, and showing or hiding a child does not clear
    // it: without this a window keeps the size of what it showed first.
    window->InvalidateBestSize();
    const wxSize outside = window->GetSize() - window->GetClientSize();
    wxSize client = window->GetBestSize() - outside;
    client.x = std::max(0, std::min(client.x, area.width - outside.x));
    client.y = std::max(0, std::min(client.y, area.height - outside.y));
    // The client size, not the whole size: on the first showing the window manager's
    // frame is not known yet, and a whole size would then leave the content short
    // by the frame once the window manager has put it on.
    window->SetClientSize(client);
    const wxSize size = window->GetSize();

    wxPoint at;
    if (near) {
        const wxRect around = near->GetScreenRect();
        at = wxPoint(around.x + (around.width - size.x) / 2, around.y + (around.height - size.y) / 2);
    } else {
        at = wxPoint(area.x + (area.width - size.x) / 2, area.y + (area.height - size.y) / 2);
    }
    // Inside the work area, and with its top left corner there should it be bigger.
    at.x = std::max(area.x, std::min(at.x, area.x + area.width - size.x));
    at.y = std::max(area.y, std::min(at.y, area.y + area.height - size.y));
    window->Move(at);
}

}  // namespace platform
