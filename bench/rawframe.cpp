// The floor of the start with --file: a bare frame whose panel holds the raw screen's
// control, a styled text control of 900 x 900 with its defaults, given the file's bytes
// as UTF-8 and shown. Its caret is kept steady, as the editor's is: a blinking caret
// repaints the whole line twice a second, and the process would never be idle.
// Given an item list (written by qvbench_gui items), the floor also appends those tree
// items, the tree the start fills, to a tree on a hidden panel of the same frame.
//
//   qvbench_rawframe FILE [ITEMS]
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stc/stc.h>
#include <wx/treectrl.h>

namespace {

std::string read_all(const wxString& path) {
    std::ifstream in(std::string(path.fn_str()), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Data : wxTreeItemData {
    explicit Data(std::string b) : bytes(std::move(b)) {}
    std::string bytes;
};

// Reads the item list: per item its parent's place in the list (-1 for the hidden
// root), its text and its data, each string with its length before it.
void append_items(wxTreeCtrl* tree, const std::string& list) {
    const wxTreeItemId root = tree->AddRoot("JSON.");
    std::vector<wxTreeItemId> ids;
    std::size_t at = 0;
    auto take = [&](void* out, std::size_t n) {
        std::copy(list.data() + at, list.data() + at + n, static_cast<char*>(out));
        at += n;
    };
    while (at + 16 <= list.size()) {
        std::int64_t parent;
        std::uint32_t n;
        take(&parent, 8);
        take(&n, 4);
        const wxString text = wxString::FromUTF8(list.data() + at, n);
        at += n;
        take(&n, 4);
        std::string data(list.data() + at, n);
        at += n;
        ids.push_back(tree->AppendItem(parent < 0 ? root : ids[static_cast<std::size_t>(parent)], text, -1, -1,
                                       data.empty() ? nullptr : new Data(std::move(data))));
    }
}

class RawFrameApp : public wxApp {
public:
    bool OnInit() override {
        if (argc < 2) return false;
        const std::string bytes = read_all(argv[1]);
        auto* frame = new wxFrame(nullptr, wxID_ANY, "floor", wxDefaultPosition, wxSize(350, 250));
        if (argc > 2) {
            auto* hidden = new wxPanel(frame, wxID_ANY);
            hidden->Hide();
            auto* tree = new wxTreeCtrl(hidden, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                        wxTR_HAS_BUTTONS | wxTR_HIDE_ROOT);
            append_items(tree, read_all(argv[2]));
        }
        auto* panel = new wxPanel(frame, wxID_ANY);
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        auto* text = new wxStyledTextCtrl(panel, wxID_ANY, wxDefaultPosition, wxSize(900, 900));
        text->SetCaretPeriod(0);
        text->AddTextRaw(bytes.data(), static_cast<int>(bytes.size()));
        row->Add(text, 1, wxEXPAND | wxALL, 5);
        panel->SetSizer(row);
        panel->Fit();
        frame->Fit();
        frame->Show();
        return true;
    }
};

}  // namespace

wxIMPLEMENT_APP(RawFrameApp);
