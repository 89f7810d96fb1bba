// The start's read of the --file file.
#include "app/startfile.h"

#include <cerrno>
#include <exception>
#include <string_view>

#include <sys/stat.h>

#include <wx/msgdlg.h>

#include "app/files/fileread.h"
#include "app/model/utf8.h"
#include "app/rawtext.h"

namespace {

// The size of `bytes` in the raw text control, which shows each byte of ill-formed
// UTF-8 (and each surrogate's byte) as a three-byte replacement character.
std::size_t shown_size(std::string_view bytes) {
    std::size_t i = qv::first_bad_utf8(bytes);
    if (i == std::string_view::npos) return bytes.size();
    std::size_t size = bytes.size();
    while (i < bytes.size()) {
        char32_t cp = 0;
        const std::size_t len = qv::decode_utf8(bytes, i, cp);
        if (len == 0) {
            size += 2;
            ++i;
        } else {
            i += len;
        }
    }
    return size;
}

}  // namespace

void read_start_file(const std::string& file, StartText& start) {
    try {
        std::string bytes = qv::read_start_bytes(file, RawText::max_bytes);
        if (shown_size(bytes) > RawText::max_bytes) throw qv::FileError("cannot show", file, EFBIG);
        start.bytes = std::move(bytes);
        start.from_file = true;
        // A pipe's writer is gone once its bytes are read, and Save replaces regular
        // files only: it asks for a file instead of failing on the pipe.
        struct stat st;
        start.save_asks = ::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode);
    } catch (const std::exception& e) {
        // Only a name that names nothing is known to hold no bytes of the user's.
        const auto* failure = dynamic_cast<const qv::FileError*>(&e);
        start.save_asks = !failure || failure->err != ENOENT;
        report_error(e.what());
        wxMessageBox("Error while opening file.", "Information.", wxOK | wxICON_INFORMATION, nullptr);
    }
}
