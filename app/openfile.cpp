// Open and Save: the file dialogs, the read into the document and the compact write.
#include <wx/app.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>

#include "app/files/fileread.h"
#include "app/files/filesave.h"
#include "app/model/json.h"
#include "app/mywin.h"

namespace {

// wxFileDialog::GetPath can be empty on GTK; the folder and the name always hold it.
wxString chosen_path(const wxFileDialog& dialog) {
    return wxFileName(dialog.GetDirectory(), dialog.GetFilename()).GetFullPath();
}

std::string file_system_name(const wxString& path) {
    return std::string(static_cast<const char*>(path.fn_str()));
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
    // Unreadable or broken files end the command here, with nothing changed.
    const std::string bytes = qv::read_file_bytes(file_system_name(chosen));
    qv::Value document = qv::parse(bytes);
    json = std::move(document);
    // The raw screen shows the window's file, as after a start with that file, so a
    // Parse there reads the document that was opened.
    rawcontent->show_bytes(bytes);
    // Ctrl+O arrives through a key press in the old tree itself, whose handler is
    // still running: the old screen is hidden now and deleted once the event is done.
    // Frozen, the old tree does not walk its items as it loses the focus.
    if (!content->IsFrozen()) content->Freeze();
    panel->Hide();
    wxTheApp->ScheduleForDestruction(panel);
    panel = nullptr;
    content = nullptr;
    mainscreen();
    path = chosen;
    start_file_unparsed = false;
}

void Mywin::savefile(wxEvent* event) {
    // The bytes of a start file that did not parse are still the user's; they are
    // replaced only when the user picks that file in the dialog and confirms.
    if (path.empty() || start_file_unparsed) {
        wxFileDialog dialog(this, "Where would you like to save the file?", "", "", "JSON file (*.json)|*.json",
                            wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
        if (dialog.ShowModal() == wxID_CANCEL) return;
        path = chosen_path(dialog);
        start_file_unparsed = false;
    }
    // The whole text is made before any file is touched, so a document the writer
    // refuses leaves the file as it was.
    std::string bytes = qv::write_compact(json);
    qv::save_file_bytes(file_system_name(path), bytes);
    wxMessageBox("File Saved!", "Great!", wxOK | wxICON_INFORMATION, nullptr);
}
