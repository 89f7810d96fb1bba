// The start's read of the --file file.
#include "app/startfile.h"

#include <exception>

#include <wx/msgdlg.h>

#include "app/files/fileread.h"

void read_start_file(const std::string& file, StartText& start) {
    try {
        start.bytes = qv::read_file_bytes(file);
        start.from_file = true;
    } catch (const std::exception&) {
        wxMessageBox("Error while opening file.", "Information.", wxOK | wxICON_INFORMATION, nullptr);
    }
}
