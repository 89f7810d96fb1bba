// Open and Save: the file dialogs, the read into the document and the compact write.
#include "app/openfile.h"

#include <exception>
#include <new>
#include <utility>

#include <wx/app.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>

#include "app/files/fileread.h"
#include "app/files/filesave.h"
#include "app/model/json.h"
#include "app/model/value.h"
#include "app/mywin.h"

std::function<void(OpenStep)> open_fault_hook;

namespace {

void reach(OpenStep step) {
    if (open_fault_hook) open_fault_hook(step);
}

std::string file_system_name(const wxString& path) {
    return std::string(static_cast<const char*>(path.fn_str()));
}

// The file the user chose, whether picked in the list or typed, as an absolute path,
// a relative one or one into another folder. On GTK the dialog's folder is the one it
// was opened on, not that of the chosen file, so the folder and the name are joined
// only where the dialog has no path: a dialog that was never on the screen has none,
// only the folder and name that the program gave it.
wxString chosen_path(const wxFileDialog& dialog) {
    const wxString path = dialog.GetPath();
    if (!path.empty()) return path;
    if (dialog.GetFilename().empty()) return wxString();
    return wxFileName(dialog.GetDirectory(), dialog.GetFilename()).GetFullPath();
}

// Why a save failed, in the words the user is shown.
wxString failure_reason(const std::exception& e) {
    if (const auto* failure = dynamic_cast<const qv::FileError*>(&e)) {
        const wxString reason(failure->reason.c_str(), wxConvLibc);
        return reason.empty() ? wxString::FromUTF8(failure->reason) : reason;
    }
    if (dynamic_cast<const std::bad_alloc*>(&e)) return "Not enough memory";
    return wxString::FromUTF8(e.what());
}

}  // namespace

void Mywin::openfile(wxEvent* event) {
    wxString chosen;
    {
        wxFileDialog dialog(this, "Please choose the JSON file to open.", "", "", "JSON file (*.json)|*.json",
                            wxFD_OPEN | wxFD_FILE_MUST_EXIST);
        if (dialog.ShowModal() == wxID_CANCEL) return;
        chosen = chosen_path(dialog);
    }
    if (chosen.empty()) return;
    // Unreadable or broken files end the command here, with nothing changed.
    reach(OpenStep::read);
    const std::string bytes = qv::read_file_bytes(file_system_name(chosen));
    reach(OpenStep::parse);
    qv::Value document = qv::parse(bytes);

    // The new tree screen is built whole beside the old one, from the new document,
    // before anything the user sees or saves changes: a failure on the way (no memory
    // for the tree) puts the old document and screen back, and the window's file
    // still goes with them. The raw text is the user's and stays as it was.
    wxPanel* const old_panel = panel;
    wxTreeCtrl* const old_content = content;
    const wxTreeItemId old_root = root;
    std::swap(json, document);
    try {
        build_tree_screen();
        reach(OpenStep::fill);
    } catch (...) {
        wxPanel* const built = panel;
        panel = old_panel;
        content = old_content;
        root = old_root;
        std::swap(json, document);
        if (built && built != old_panel) built->Destroy();
        throw;
    }
    path.swap(chosen);  // cannot fail, so the file never stays behind the document
    start_file_unparsed = false;
    save_asks = false;

    // Ctrl+O arrives through a key press in the old tree itself, whose handler is
    // still running: the old screen is hidden now and deleted once the event is done.
    // Frozen, the old tree does not walk its items as it loses the focus.
    if (old_content && !old_content->IsFrozen()) old_content->Freeze();
    if (old_panel) {
        old_panel->Hide();
        // The old tree's items go back to the C library's heap as the panel is
        // deleted; once that is done, the heap hands what it keeps free back to the
        // system, so a small document opened over a large one costs what it needs.
        old_panel->Bind(wxEVT_DESTROY, [old_panel](wxWindowDestroyEvent& e) {
            e.Skip();
            if (e.GetEventObject() == old_panel) wxTheApp->CallAfter([] { qv::give_back_memory(); });
        });
        wxTheApp->ScheduleForDestruction(old_panel);
    }
    reach(OpenStep::show);
    content->SetFocus();
    show_screen(panel, nullptr);
}

void Mywin::savefile(wxEvent* event) {
    // The bytes of a start file that did not parse, or that the start could not read,
    // are still the user's; they are replaced only when the user picks that file in
    // the dialog and confirms. A file just chosen becomes the window's file only once
    // it is saved, so that a failed save leaves the window as it was.
    wxString target = path;
    if (path.empty() || start_file_unparsed || save_asks) {
        wxFileDialog dialog(this, "Where would you like to save the file?", "", "", "JSON file (*.json)|*.json",
                            wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
        if (dialog.ShowModal() == wxID_CANCEL) return;
        target = chosen_path(dialog);
        if (target.empty()) return;
    }
    try {
        // The whole text is made before any file is touched, so a document the writer
        // refuses leaves the file as it was.
        const std::string bytes = qv::write_compact(json);
        qv::save_file_bytes(file_system_name(target), bytes);
    } catch (const std::exception& e) {
        // The edits are still only in the window: the user is told, and the next Save
        // asks where, so that they can go to a file that takes them.
        save_asks = true;
        report_error(e.what());
        wxMessageBox("Error while saving file.\n" + failure_reason(e), "Information.", wxOK | wxICON_INFORMATION,
                     nullptr);
        return;
    }
    path = target;
    start_file_unparsed = false;
    save_asks = false;
    wxMessageBox("File Saved!", "Great!", wxOK | wxICON_INFORMATION, nullptr);
}
