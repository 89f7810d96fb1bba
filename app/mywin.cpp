// The main window: its construction, the screen switches, the menu dispatch and the
// window's keys.
#include "app/mywin.h"

#include <wx/accel.h>
#include <wx/button.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "app/startup/wxg.h"
#include "platform/display.h"
#include "platform/host.h"
#include "updator/updator.h"

void Mywin::showpanel(wxPanel* shown) {
    // The ids of the bar and table being replaced can no longer be sent.
    for (int id : screen_ids_) drop_menu_id(id);
    screen_ids_.clear();
    // "Open." and Ctrl+O (and "Save." and Ctrl+S) reach the same method.
    auto screen_id = [this](Command handler) {
        screen_ids_.push_back(menu_id(handler));
        return screen_ids_.back();
    };

    auto* bar = new wxMenuBar();
    auto* menu = new wxMenu();
    menu->Append(screen_id(&Mywin::openfile), "Open.");
    menu->Append(screen_id(&Mywin::savefile), "Save.");
    menu->Append(screen_id(&Mywin::endit), "Exit.");
    bar->Append(menu, "File.");

    // A new bar replaces the previous one, which the frame then deletes.
    wxMenuBar* old_bar = GetMenuBar();
    SetMenuBar(bar);
    delete old_bar;

    const int save_acc = screen_id(&Mywin::savefile);
    const int open_acc = screen_id(&Mywin::openfile);
    const int tree_acc = screen_id(&Mywin::screen1);
    const int raw_acc = screen_id(&Mywin::screen2);
    const int options_acc = screen_id(&Mywin::options);
    const int find_acc = screen_id(&Mywin::find);

    wxAcceleratorEntry entries[6];
    entries[0].Set(wxACCEL_CTRL, 'S', save_acc);
    entries[1].Set(wxACCEL_CTRL, 'o', open_acc);
    entries[2].Set(wxACCEL_ALT, '1', tree_acc);
    entries[3].Set(wxACCEL_ALT, '2', raw_acc);
    entries[4].Set(wxACCEL_ALT, '3', options_acc);
    entries[5].Set(wxACCEL_CTRL, 'F', find_acc);
    SetAcceleratorTable(wxAcceleratorTable(6, entries));

    // The window's best size is the size of its shown panel, which a size event
    // arriving meanwhile would otherwise set back to the window's old size.
    placing_ = true;
    shown->Show();
    shown->Fit();
    shown->Layout();
    shown->Update();

    // The window takes the size of the screen it shows, but never more than the
    // display's work area, and is centred there. It is sized before it is first
    // shown: on GTK a window shown first and sized then keeps its whole size once
    // the window manager has framed it, and the content loses the frame's room.
    platform::fit_to_display(this);
    Show();
    placing_ = false;
    fill_with_screen();
    Update();
    Refresh();
}

Mywin::Mywin(wxWindow* parent, const wxString& title, const wxString& file, const StartText& raw)
    : wxFrame(parent, wxID_ANY, title, wxDefaultPosition, wxSize(350, 250), wxDEFAULT_FRAME_STYLE) {
    expanded = 0;
    old_find = "";
    path = file;
    SetName("Quorvix.");
    bind_guarded(this, wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& e) { endit(&e); });
    // One binding serves every menu item and accelerator: each switch of screens gives
    // them fresh ids, and a binding per id would pile up with every switch.
    bind_guarded(this, wxEVT_MENU, [this](wxCommandEvent& e) { on_menu(e); });
    // The toolkit matches an accelerator's key code against the key pressed; code 'o'
    // (a lower-case o, 111) does not match the O key with Ctrl held on every platform, so
    // Ctrl+O is also recognised here before the accelerators are looked at.
    Bind(wxEVT_CHAR_HOOK, &Mywin::on_char_hook, this);
    Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        fill_with_screen();
        e.Skip();
    });
    rawscreen();
    optionsscreen();
    updator::run("Quorvix", wxg::version, 0);
    json = qv::Value::array();
    rawcontent->show_bytes(raw.bytes);
    start_file_unparsed = raw.from_file;  // until the start's parse succeeds
    save_asks = raw.save_asks;
    mainscreen(raw);
}

Mywin::~Mywin() = default;

int Mywin::menu_id(Command handler) {
    const int id = wxWindow::NewControlId();
    menu_handlers_[id] = handler;
    return id;
}

void Mywin::drop_menu_id(int id) { menu_handlers_.erase(id); }

void Mywin::on_menu(wxCommandEvent& event) {
    auto it = menu_handlers_.find(event.GetId());
    if (it == menu_handlers_.end()) {
        event.Skip();
        return;
    }
    (this->*(it->second))(&event);
}

void Mywin::on_char_hook(wxKeyEvent& event) {
    const int code = event.GetKeyCode();
    if (event.GetModifiers() == wxMOD_CONTROL && (code == 'O' || code == 'o')) {
        run_guarded([this] { openfile(nullptr); });
        return;
    }
    event.Skip();
}

void Mywin::fill_with_screen() {
    if (placing_) return;
    const wxSize room = GetClientSize();
    for (wxPanel* screen : {panel, rawpanel, optionspanel}) {
        if (screen && screen->IsShown() && screen->GetSize() != room) screen->SetSize(room);
    }
}

void Mywin::endit(wxEvent* event) {
    Destroy();
    platform::exit_process(0);
}

void Mywin::show_screen(wxPanel* screen, wxWindow* focus) {
    // The generic tree walks all its items whenever it gains or loses the focus, to
    // repaint its selection, unless it is frozen. So it is frozen while its screen is
    // hidden, and thawed only once it has the focus back, which repaints it whole: a
    // switch of screens costs no walk over a large document, and what changed in the
    // tree meanwhile is laid out once.
    if (screen != panel && content && !content->IsFrozen()) content->Freeze();
    for (wxPanel* other : {panel, rawpanel, optionspanel}) {
        if (other && other != screen) other->Hide();
    }
    showpanel(screen);
    if (focus) focus->SetFocus();
    if (screen == panel && content && content->IsFrozen()) content->Thaw();
}

void Mywin::screen1(wxEvent* event) { show_screen(panel, content); }

void Mywin::screen2(wxEvent* event) { show_screen(rawpanel, rawcontent); }

void Mywin::options(wxEvent* event) { show_screen(optionspanel, indent); }

wxPanel* Mywin::new_screen(wxBoxSizer*& row, bool grows) {
    auto* screen = new wxPanel(this, wxWindow::NewControlId(), wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS);
    screen->SetBackgroundColour(wxColour("white"));
    auto* column = new wxBoxSizer(wxVERTICAL);
    row = new wxBoxSizer(wxHORIZONTAL);
    column->Add(row, grows ? 1 : 0, grows ? wxEXPAND : 0, 0);
    screen->SetSizer(column);
    return screen;
}

void Mywin::mainscreen(const StartText& raw) {
    build_tree_screen();
    content->SetFocus();

    if (raw.present()) {
        screen2(nullptr);
        start_parse(raw);
        screen2(nullptr);
    } else {
        show_screen(panel, nullptr);
    }
}

void Mywin::build_tree_screen() {
    wxBoxSizer* hbox1 = nullptr;
    panel = new_screen(hbox1, true);
    // The tree alone grows with the window; the label and the buttons keep the size
    // their texts need.
    const int fixed = wxALIGN_LEFT | wxALL;

    auto* label = new wxStaticText(panel, wxID_ANY, "JSON File content.");
    hbox1->Add(label, 0, fixed, 5);

    content = new wxTreeCtrl(panel, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                             wxTR_HAS_BUTTONS | wxTR_HIDE_ROOT);
    content->SetName("JSON Data.");
    // The tree's best size on GTK is all its visible rows; a size of its own keeps
    // the screen's size apart from the document's, and the tree scrolls.
    content->SetInitialSize(tree_size);
    hbox1->Add(content, 1, wxEXPAND | wxALIGN_LEFT | wxALL, 5);
    bind_guarded(content, wxEVT_KEY_DOWN, [this](wxKeyEvent& e) { keypress(e); });
    bind_guarded(content, wxEVT_CHAR, [this](wxKeyEvent& e) { tree_char(e); });
    filljson();

    auto add_button = [&](const wxString& text, Command handler) {
        auto* button = new wxButton(panel, wxID_ANY, text);
        bind_guarded(button, wxEVT_BUTTON, [this, handler](wxCommandEvent& e) { (this->*handler)(&e); });
        hbox1->Add(button, 0, fixed, 5);
    };
    add_button("Insert item.", &Mywin::additem);
    add_button("Change root node.", &Mywin::changerootnode);
    add_button("Print Raw", &Mywin::printify);
    add_button("Exit!", &Mywin::endit);
}
