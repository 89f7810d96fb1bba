// The main window: the document, the window state both subsystems share, the menu,
// the accelerators and the three screens. Methods are defined in the file of the
// folder whose subsystem owns them (app/ for the editor core, tree/ for tree editing).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/spinctrl.h>
#include <wx/treectrl.h>

#include "app/model/document.h"
#include "app/model/value.h"
#include "app/rawtext.h"

class wxBoxSizer;

// What the raw screen starts with: the --raw text, or the bytes of the --file file.
// A file's content counts as a start text even when it is empty.
struct StartText {
    std::string bytes;       // UTF-8 text, or the file's bytes unchanged
    bool from_file = false;
    bool save_asks = false;  // Save must ask first: the --file name is no file it may replace

    bool present() const { return from_file || !bytes.empty(); }
};

// Tree item data: the path element's compact JSON text as UTF-8 bytes.
class ItemData : public wxTreeItemData {
public:
    explicit ItemData(std::string bytes) : bytes(std::move(bytes)) {}
    std::string bytes;
};

// A subtree snapshot: an item's text, its data (absent when it has none) and its
// children's snapshots.
struct Structure {
    wxString text;
    bool has_data = false;
    std::string data;
    std::vector<Structure> children;
};

class Mywin : public wxFrame {
public:
    // ---- the window and its screens (app/mywin.cpp) ----
    Mywin(wxWindow* parent, const wxString& title, const wxString& file, const StartText& raw);
    ~Mywin() override;
    void showpanel(wxPanel* panel);
    // Hides the other screens, shows this one with a new menu bar and accelerators, and
    // gives `focus` (if any) the focus.
    void show_screen(wxPanel* screen, wxWindow* focus);
    void endit(wxEvent* event);
    void screen1(wxEvent* event);
    void screen2(wxEvent* event);
    void options(wxEvent* event);
    void mainscreen(const StartText& raw = StartText());
    // The tree screen's panel, its tree filled from the document, and its buttons, made
    // the window's `panel`, `content` and `root`; nothing is shown or hidden.
    void build_tree_screen();
    // A new screen of this window: a white panel that takes keys such as Tab itself,
    // holding one row of controls (`row`), which grows with the panel when `grows`.
    wxPanel* new_screen(wxBoxSizer*& row, bool grows);

    // ---- raw text screen (app/rawscreen.cpp) ----
    void rawscreen();
    void printify(wxEvent* event);
    void parsecontent(wxEvent* event);

    // ---- options screen (app/optionsscreen.cpp) ----
    void optionsscreen();
    void save_settings(wxEvent* event);

    // ---- Open and Save (app/openfile.cpp) ----
    void openfile(wxEvent* event);
    void savefile(wxEvent* event);

    // ---- the tree mapping (app/treemap.cpp) ----
    qv::KeyPath keys(const wxTreeItemId& f, bool kf = false);
    std::vector<wxTreeItemId> get_children(const wxTreeItemId& c);
    void filljson();

    // ---- subtree snapshots (app/snapshot.cpp) ----
    std::vector<wxTreeItemId> getkids(wxTreeCtrl* tree, const wxTreeItemId& f);
    std::pair<Structure, Structure> getmetadata(const wxTreeItemId& f, const wxTreeItemId& n);
    Structure get_structure(const wxTreeItemId& y);
    void swapmetadata(const wxTreeItemId& f, const wxTreeItemId& n,
                      const std::pair<Structure, Structure>& data);
    void build_structure(const wxTreeItemId& parent, const Structure& data);

    // ---- tree editing (tree/) ----
    // `untouched`, when given, tells whether the answer is exactly the text the field
    // held when it opened: a field cannot hold every text (it cuts at a NUL and
    // shows a lone surrogate as U+FFFD), so that answer need not be the default.
    wxString ask(const wxString& msg, const wxString& default_value = "", bool* untouched = nullptr);  // prompts.cpp
    void additem(wxEvent* event);  // insert.cpp
    void append_list(const qv::Value& key, const qv::Value& value);
    void append_dict(const qv::Value& key, const qv::Value& value);
    qv::Value& append_item(const qv::KeyPath& keys, const qv::Value* key, const qv::Value& value);
    void keypress(wxKeyEvent& event);  // keys.cpp
    // The characters typed in the tree, before the tree's own handling acts on them.
    void tree_char(wxKeyEvent& event);
    void delete_item();
    void edit_label();  // edit.cpp
    void changerootnode(wxEvent* event);  // roottype.cpp
    void changetype();
    void todict(wxEvent* event);
    void tolist(wxEvent* event);
    void find(wxEvent* event);  // find.cpp

    // The tree's own size: many rows, and well within a 1280 x 1024 display with
    // the label and the buttons beside it.
    static inline const wxSize tree_size{480, 640};

    // ---- window state ----
    qv::Value json;              // the document
    wxString path;               // the window's file, "" when there is none
    // The window's file was read at start but did not parse, and neither a Parse nor
    // Open has replaced the document since: Save then asks where to save, so that
    // the file's bytes are replaced only by the user's choice in the save dialog.
    bool start_file_unparsed = false;
    // Save asks where to save until a save succeeds or a file is opened: the window's
    // file may hold bytes that the start could not read, is a pipe the start read,
    // which takes no save, or the last save into it failed.
    bool save_asks = false;
    int expanded = 0;            // the insert-inside flag
    wxString old_find;           // the last Find text
    wxPanel* panel = nullptr;    // tree screen
    wxTreeCtrl* content = nullptr;
    wxTreeItemId root;
    wxPanel* rawpanel = nullptr;
    RawText* rawcontent = nullptr;
    wxPanel* optionspanel = nullptr;
    wxSpinCtrl* indent = nullptr;
    int yib1 = wxID_NONE;
    int yib2 = wxID_NONE;

    // The start-up parse of mainscreen: parses the start text as Parse does. A file's
    // bytes that are not valid UTF-8 are parsed as they are, so the error names the
    // first bad byte rather than the replacement characters the raw text shows.
    void start_parse(const StartText& raw);
    // Parses UTF-8 text into the document as Parse does; on a decode error puts the
    // caret at the error in the raw text and shows the message.
    void parse_into_document(std::string_view utf8);

    // Shows the root-type popup menu; tests replace it to choose an item, since a
    // popup menu is no modal dialog.
    std::function<void(wxMenu* menu)> popup_menu;

    // Binds `handler` to `type` on `source` so that it runs inside the handler guard.
    template <typename EventTag, typename Handler>
    void bind_guarded(wxEvtHandler* source, const EventTag& type, Handler handler, int id = wxID_ANY);

private:
    // A handler method of the window, as the menus, accelerators and buttons run it.
    using Command = void (Mywin::*)(wxEvent*);

    // The toolkit fills a frame's client area with its child only when it has one;
    // this window has three screens, so the shown one is given the room here.
    void fill_with_screen();
    bool placing_ = false;  // within showpanel, which sizes the window to the panel
    // Ctrl+O, for toolkits whose accelerators do not match key code 111 to the O key.
    void on_char_hook(wxKeyEvent& event);

    // The menu items', the accelerators' and the root-type popup's handlers by id;
    // one binding of the frame's menu event dispatches them.
    std::unordered_map<int, Command> menu_handlers_;
    std::vector<int> screen_ids_;  // the ids the current menu bar and accelerators use
    void on_menu(wxCommandEvent& event);
    // A fresh id whose menu event runs `handler`.
    int menu_id(Command handler);
    // An id that nothing shown can send any more: its handler goes from the table, so
    // that the table holds only what the current menus can reach.
    void drop_menu_id(int id);
};

// Runs `body`; an error ends it with a one-line description on standard error, and
// control returns to the event loop. Every bound handler runs inside this guard.
void run_guarded(const std::function<void()>& body);

// Writes "quorvix: " and `what` to standard error as one line: how an error that ends
// a command, or that the user is also shown, is reported.
void report_error(const char* what);

// Reports a failed toolkit assertion on standard error, as the guard reports an
// error, and returns: the toolkit's own report is a dialog whose Stop ends the
// process with the user's edits.
void report_assertion(const wxString& file, int line, const wxString& func, const wxString& cond,
                      const wxString& msg);

template <typename EventTag, typename Handler>
void Mywin::bind_guarded(wxEvtHandler* source, const EventTag& type, Handler handler, int id) {
    source->Bind(
        type,
        [handler](auto& event) { run_guarded([&] { handler(event); }); },
        id);
}
