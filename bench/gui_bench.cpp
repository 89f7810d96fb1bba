// The tree and raw-text cases: the editor's own commands on a real main window, and
// beside each the toolkit doing the same visible work alone. One case and one side
// per process, so that the peak RSS printed belongs to that side alone. Needs a
// display (bench/run starts Xvfb).
//
//   qvbench_gui CASE ours|floor FILE RUNS
//   CASE: open | fill | find | insert | delete | printraw (indentation 2) | printraw0
//   qvbench_gui reopen ours|floor FILE RUNS LARGE
//   qvbench_gui items FILE OUT
//
// Prints "T <seconds>" for each run, "N <items>" (what the case worked on, so the two
// sides can be seen to agree), then "RSS <peak kB>". Reopen opens FILE RUNS times in
// a fresh editor, ours opening LARGE before each, and prints no times but "KEPT
// <resident kB>" once the last Open has settled. The items case writes the tree items
// the editor shows for FILE, for the start floor of qvbench_rawframe.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/modalhook.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stc/stc.h>
#include <wx/treectrl.h>

#include "app/files/fileread.h"
#include "app/model/json.h"
#include "app/mywin.h"
#include "app/treemap.h"
#include "app/wxtext.h"
#include "bench/rss.h"
#include "tree/find.h"
#include "tree/prompts.h"
#include "updator/updator.h"

namespace {

double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void settle(int ms) {
    const double end = now() + ms / 1000.0;
    do {
        wxTheApp->ProcessPendingEvents();
        if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) {
            while (loop->Pending()) loop->Dispatch();
        }
        wxYield();
        wxMilliSleep(2);
    } while (now() < end);
}

// Until the window's first paint is done: the generic tree lays its items out in
// idle time, and Update draws what is pending.
void paint(wxWindow* w) {
    wxTheApp->ProcessIdle();
    w->Update();
}

// Runs `body`, then the event loop until `text` has painted (a control that was hidden
// paints only once the toolkit has shown it again, after `body` has returned).
template <typename Body>
void until_painted(wxStyledTextCtrl* text, Body&& body) {
    bool painted = false;
    auto on_painted = [&painted](wxStyledTextEvent& e) {
        painted = true;
        e.Skip();
    };
    text->Bind(wxEVT_STC_PAINTED, on_painted);
    body();
    text->Update();
    const double end = now() + 120;
    while (!painted && now() < end) {
        wxTheApp->ProcessPendingEvents();
        wxYield();
        if (!painted) wxMilliSleep(1);
    }
    text->Unbind(wxEVT_STC_PAINTED, on_painted);
    if (!painted) std::printf("NOTE no paint seen\n");
}

// Answers every dialog at once with OK, as a user accepting the defaults would; the
// open dialog is given the file to open.
class Answer : public wxModalDialogHook {
public:
    wxString file;

protected:
    int Enter(wxDialog* dialog) override {
        if (auto* fd = dynamic_cast<wxFileDialog*>(dialog)) {
            wxFileName name(file);
            fd->SetDirectory(name.GetPath());
            fd->SetFilename(name.GetFullName());
            fd->SetPath(file);
        }
        return wxID_OK;
    }
    void Exit(wxDialog*) override {}
};

// One tree item as the toolkit floor appends it: its parent's place in the list
// (-1 for the hidden root), its text and its data.
struct Item {
    long parent;
    wxString text;
    std::string data;
};

// The texts and data of the items the editor shows for `doc`, in append order:
// recorded from a scratch tree so that the floor appends exactly the same items.
std::vector<Item> items_of(wxWindow* parent, const qv::Value& doc) {
    auto* tree = new wxTreeCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTR_HAS_BUTTONS | wxTR_HIDE_ROOT);
    tree->Hide();
    wxTreeItemId root = tree->AddRoot("JSON.");
    create_tree_from_json(root, doc, tree);
    std::vector<Item> items;
    struct Level {
        wxTreeItemId parent;
        long index;
        wxTreeItemIdValue cookie;
        wxTreeItemId child;
    };
    std::vector<Level> stack;
    stack.push_back({root, -1, nullptr, {}});
    stack.back().child = tree->GetFirstChild(root, stack.back().cookie);
    while (!stack.empty()) {
        Level& top = stack.back();
        if (!top.child.IsOk()) {
            stack.pop_back();
            continue;
        }
        const wxTreeItemId item = top.child;
        const ItemData* d = item_data(tree, item);
        items.push_back({top.index, tree->GetItemText(item), d ? d->bytes : std::string()});
        top.child = tree->GetNextChild(top.parent, top.cookie);
        const long index = static_cast<long>(items.size()) - 1;
        Level next{item, index, nullptr, {}};
        next.child = tree->GetFirstChild(item, next.cookie);
        if (next.child.IsOk()) stack.push_back(next);
    }
    tree->Destroy();
    return items;
}

void append_all(wxTreeCtrl* tree, const wxTreeItemId& root, const std::vector<Item>& items) {
    std::vector<wxTreeItemId> ids;
    ids.reserve(items.size());
    for (const Item& it : items) {
        ids.push_back(tree->AppendItem(it.parent < 0 ? root : ids[static_cast<std::size_t>(it.parent)], it.text, -1, -1,
                                       it.data.empty() ? nullptr : new ItemData(it.data)));
    }
}

// What the commands that renumber do at the least: give every element item after
// the changed one a new index, replacing (and freeing) its data.
void renumber(wxTreeCtrl* tree, const wxTreeItemId& parent) {
    long i = 0;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId c = tree->GetFirstChild(parent, cookie); c.IsOk(); c = tree->GetNextChild(parent, cookie)) {
        delete tree->GetItemData(c);
        tree->SetItemData(c, new ItemData(std::to_string(i++)));
    }
}

// A frame like the main window holding one panel with the given control, sized by a
// row sizer as the tree screen's.
struct FloorFrame {
    wxFrame* frame;
    wxPanel* panel = nullptr;

    FloorFrame() {
        frame = new wxFrame(nullptr, wxID_ANY, "floor", wxDefaultPosition, wxSize(350, 250));
        frame->Show();
    }
    template <typename Make>
    void put(Make make) {
        if (panel) panel->Destroy();
        panel = new wxPanel(frame, wxID_ANY);
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(make(panel), 0, wxEXPAND | wxALIGN_LEFT | wxALL, 5);
        panel->SetSizer(row);
        // The frame takes the size of what it shows, as the editor's window does.
        panel->Fit();
        frame->Fit();
    }
};

// As large as the editor's tree, so that the floor shows as many rows as it does.
wxTreeCtrl* new_tree(wxWindow* parent) {
    auto* tree = new wxTreeCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTR_HAS_BUTTONS | wxTR_HIDE_ROOT);
    tree->SetInitialSize(Mywin::tree_size);
    return tree;
}

const wxString kNoHit = "zq no such text qz";

long long count_items(wxTreeCtrl* tree, const wxTreeItemId& root) {
    wxTreeItemIdValue cookie;
    long long n = 0;
    for (TreeWalk walk(tree, tree->GetFirstChild(root, cookie)); walk.item().IsOk(); walk.next()) ++n;
    return n;
}

class BenchApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

// Writes `items` for qvbench_rawframe: per item its parent's place (8 bytes), then its
// text and its data, each after its length (4 bytes).
bool write_items(const std::vector<Item>& items, const char* path) {
    std::string out;
    for (const Item& it : items) {
        const std::int64_t parent = it.parent;
        const wxScopedCharBuffer text = it.text.utf8_str();
        const std::uint32_t tn = static_cast<std::uint32_t>(text.length());
        const std::uint32_t dn = static_cast<std::uint32_t>(it.data.size());
        out.append(reinterpret_cast<const char*>(&parent), 8);
        out.append(reinterpret_cast<const char*>(&tn), 4);
        out.append(text.data(), tn);
        out.append(reinterpret_cast<const char*>(&dn), 4);
        out.append(it.data);
    }
    FILE* f = std::fopen(path, "wb");
    return f && std::fwrite(out.data(), 1, out.size(), f) == out.size() && std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    const bool dump = argc == 4 && std::string(argv[1]) == "items";
    const bool reopen = argc == 6 && std::string(argv[1]) == "reopen";
    if (argc != 5 && !dump && !reopen) {
        std::fprintf(stderr, "usage: qvbench_gui open|fill|find|insert|delete|printraw|printraw0 ours|floor FILE RUNS\n"
                             "       qvbench_gui reopen ours|floor FILE RUNS LARGE\n"
                             "       qvbench_gui items FILE OUT\n");
        return 2;
    }
    const std::string kase = argv[1];
    const bool ours = !dump && std::string(argv[2]) == "ours";
    const std::string file = argv[dump ? 2 : 3];
    const int runs = dump ? 0 : std::atoi(argv[4]);

    wxApp::SetInstance(new BenchApp);
    int wx_argc = 1;
    if (!wxEntryStart(wx_argc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "qvbench_gui: cannot start the toolkit on display %s\n", getenv("DISPLAY") ? getenv("DISPLAY") : "(none)");
        return 1;
    }
    // The editor's window starts no update check here.
    updator::run_hook = [](const std::string&, const std::string&, int) {};
    Answer answer;
    answer.file = wxString::FromUTF8(file.c_str());
    answer.Register();

    std::vector<double> times;
    long long n = 0;
    auto timed = [&](auto&& body) {
        const double t0 = now();
        body();
        times.push_back(now() - t0);
    };

    // Reopen reads only through the window: a document read here would stay in the
    // memory it measures.
    qv::Value doc = reopen ? qv::Value() : qv::parse(qv::read_file_bytes(file));
    if (dump) {
        auto* frame = new wxFrame(nullptr, wxID_ANY, "items");
        const bool written = write_items(items_of(frame, doc), argv[3]);
        if (!written) std::perror(argv[3]);
        std::_Exit(written ? 0 : 1);
    }
    Mywin* win = nullptr;
    if (ours) {
        win = new Mywin(nullptr, "bench", "", StartText{});
        win->Show();
        settle(100);
    }
    auto empty_tree = [&] {
        win->json = qv::Value::array();
        win->filljson();
        settle(30);
    };

    if (reopen) {
        // Open as the user gives it, and then the time for the old screen's deferred
        // destruction and whatever else the editor does once it is idle.
        auto open = [&](const char* path) {
            answer.file = wxString::FromUTF8(path);
            win->openfile(nullptr);
            paint(win->content);
            settle(300);
        };
        if (!win) {
            win = new Mywin(nullptr, "bench", "", StartText{});
            win->Show();
            settle(100);
        }
        for (int i = 0; i < runs; ++i) {
            if (ours) open(argv[5]);
            open(argv[3]);
        }
        n = count_items(win->content, win->root);
        std::printf("KEPT %ld\n", qvbench::current_rss_kb());
    } else if (kase == "open" && ours) {
        doc = qv::Value();
        // What the open dialog alone costs (made, answered, destroyed): Open's path
        // has it and the floor has not.
        std::vector<double> dialog;
        for (int i = 0; i < runs; ++i) {
            const double t0 = now();
            {
                wxFileDialog d(win, "Please choose the JSON file to open.", "", "", "JSON file (*.json)|*.json",
                               wxFD_OPEN | wxFD_FILE_MUST_EXIST);
                d.ShowModal();
            }
            dialog.push_back(now() - t0);
        }
        std::sort(dialog.begin(), dialog.end());
        std::printf("NOTE open dialog alone %.1f ms\n", dialog[dialog.size() / 2] * 1000);
        for (int i = 0; i < runs; ++i) {
            empty_tree();
            timed([&] {
                win->openfile(nullptr);
                paint(win->content);
            });
            n = count_items(win->content, win->root);
        }
    } else if (kase == "fill" && ours) {
        for (int i = 0; i < runs; ++i) {
            empty_tree();
            win->json = doc;
            timed([&] {
                win->filljson();
                paint(win->content);
            });
            n = count_items(win->content, win->root);
        }
    } else if ((kase == "open" || kase == "fill") && !ours) {
        FloorFrame floor;
        std::vector<Item> items = items_of(floor.frame, doc);
        doc = qv::Value();
        n = static_cast<long long>(items.size());
        settle(100);
        for (int i = 0; i < runs; ++i) {
            wxTreeCtrl* tree = nullptr;
            if (kase == "fill") {
                floor.put([&](wxWindow* p) { return tree = new_tree(p); });
                settle(30);
                timed([&] {
                    tree->DeleteAllItems();
                    append_all(tree, tree->AddRoot("JSON."), items);
                    paint(tree);
                });
            } else {
                floor.put([](wxWindow* p) { return new wxPanel(p); });
                settle(30);
                // Open shows its dialog, reads and parses the file (with the editor's
                // reader, measured against python3 on its own rows), builds a new tree
                // screen and gives the tree the focus (the generic tree then refreshes
                // every selected item, looking at all of them); its floor does the same
                // around the toolkit's appends.
                qv::Value read;
                timed([&] {
                    {
                        wxFileDialog d(floor.frame, "Please choose the JSON file to open.", "", "",
                                       "JSON file (*.json)|*.json", wxFD_OPEN | wxFD_FILE_MUST_EXIST);
                        d.ShowModal();
                    }
                    read = qv::parse(qv::read_file_bytes(file));
                    floor.put([&](wxWindow* p) { return tree = new_tree(p); });
                    append_all(tree, tree->AddRoot("JSON."), items);
                    tree->SetFocus();
                    paint(tree);
                });
                read = qv::Value();
            }
            settle(30);
        }
    } else if (kase == "find") {
        wxTreeCtrl* tree = nullptr;
        wxTreeItemId root;
        FloorFrame* floor = nullptr;
        if (ours) {
            win->json = doc;
            win->filljson();
            tree = win->content;
            root = win->root;
        } else {
            floor = new FloorFrame;
            std::vector<Item> items = items_of(floor->frame, doc);
            floor->put([&](wxWindow* p) { return tree = new_tree(p); });
            root = tree->AddRoot("JSON.");
            append_all(tree, root, items);
        }
        doc = qv::Value();
        settle(100);
        wxTreeItemIdValue c;
        const wxTreeItemId first = tree->GetFirstChild(root, c);
        for (int i = 0; i < runs; ++i) {
            if (ours) {
                wxTreeItemId hit;
                timed([&] { hit = search_forward_from(kNoHit, win, tree)(first); });
                if (hit.IsOk()) std::printf("NOTE unexpected hit\n");
            } else {
                // Every item's text read, in the same pre-order, by cookies.
                std::size_t chars = 0;
                timed([&] {
                    struct Level {
                        wxTreeItemId parent;
                        wxTreeItemIdValue cookie;
                        wxTreeItemId child;
                    };
                    std::vector<Level> stack;
                    stack.push_back({root, nullptr, {}});
                    stack.back().child = tree->GetFirstChild(root, stack.back().cookie);
                    while (!stack.empty()) {
                        Level& top = stack.back();
                        if (!top.child.IsOk()) {
                            stack.pop_back();
                            continue;
                        }
                        const wxTreeItemId item = top.child;
                        chars += tree->GetItemText(item).length();
                        top.child = tree->GetNextChild(top.parent, top.cookie);
                        Level next{item, nullptr, {}};
                        next.child = tree->GetFirstChild(item, next.cookie);
                        if (next.child.IsOk()) stack.push_back(next);
                    }
                });
                if (chars == 0) std::printf("NOTE nothing read\n");
            }
        }
        n = count_items(tree, root);
    } else if (kase == "insert" || kase == "delete") {
        // Insert a new element at the front of the root array, then delete it: each
        // renumbers every element after it.
        if (ours) {
            win->json = doc;
            win->filljson();
            settle(100);
            for (int i = 0; i < runs; ++i) {
                win->expanded = 0;
                win->content->SetFocusedItem(win->root);
                auto insert = [&] {
                    win->additem(nullptr);
                    paint(win->content);
                };
                auto remove = [&] {
                    wxTreeItemIdValue c;
                    win->content->SetFocusedItem(win->content->GetFirstChild(win->root, c));
                    win->delete_item();
                    paint(win->content);
                };
                if (kase == "insert") {
                    timed(insert);
                    remove();
                } else {
                    insert();
                    timed(remove);
                }
                settle(10);
            }
            n = static_cast<long long>(win->json.size());
            if (win->json.size() != doc.size()) std::printf("NOTE document size changed\n");
        } else {
            FloorFrame floor;
            std::vector<Item> items = items_of(floor.frame, doc);
            wxTreeCtrl* tree = nullptr;
            floor.put([&](wxWindow* p) { return tree = new_tree(p); });
            const wxTreeItemId root = tree->AddRoot("JSON.");
            append_all(tree, root, items);
            settle(100);
            for (int i = 0; i < runs; ++i) {
                auto insert = [&] {
                    // The command shows its kind chooser first; the floor shows the same.
                    const wxString text = to_wx(qv::make_value(qv::Value(), which_type()));
                    tree->InsertItem(root, 0, text, -1, -1, new ItemData("0"));
                    renumber(tree, root);
                    paint(tree);
                };
                auto remove = [&] {
                    wxTreeItemIdValue c;
                    tree->Delete(tree->GetFirstChild(root, c));
                    renumber(tree, root);
                    paint(tree);
                };
                if (kase == "insert") {
                    timed(insert);
                    remove();
                } else {
                    insert();
                    timed(remove);
                }
                settle(10);
            }
            n = static_cast<long long>(tree->GetChildrenCount(root, false));
        }
    } else if (kase == "printraw" || kase == "printraw0") {
        const int spaces = kase == "printraw" ? 2 : 0;
        if (ours) {
            win->json = doc;
            win->filljson();
            win->indent->SetValue(spaces);
            doc = qv::Value();
            settle(100);
            for (int i = 0; i < runs; ++i) {
                win->rawcontent->SetValue("");
                win->screen1(nullptr);
                settle(30);
                timed([&] { until_painted(win->rawcontent, [&] { win->printify(nullptr); }); });
            }
            n = win->rawcontent->GetLastPosition();
        } else {
            // The control with its defaults, its caret steady as the editor's is, given
            // the printed bytes as UTF-8 the way the editor gives its text (no change
            // notices, no undo record). The printing is timed as well: the case must do it.
            // The document printed is a copy of the one read, as the editor's is.
            const qv::Value json = doc;
            doc = qv::Value();
            FloorFrame floor;
            wxStyledTextCtrl* raw = nullptr;
            floor.put([&](wxWindow* p) {
                raw = new wxStyledTextCtrl(p, wxID_ANY, wxDefaultPosition, wxSize(900, 900));
                raw->SetCaretPeriod(0);
                return raw;
            });
            // Shown whole at 900 x 900, as the raw screen is.
            floor.panel->Fit();
            floor.frame->Fit();
            settle(100);
            for (int i = 0; i < runs; ++i) {
                raw->ClearAll();
                settle(30);
                timed([&] {
                    until_painted(raw, [&] {
                        const std::string text = spaces ? qv::write_indented(json, spaces) : qv::write_compact(json);
                        raw->SetModEventMask(0);
                        raw->SetUndoCollection(false);
                        raw->ClearAll();
                        raw->AddTextRaw(text.data(), static_cast<int>(text.size()));
                        raw->SetUndoCollection(true);
                    });
                });
            }
            n = raw->GetLastPosition();
        }
    } else {
        std::fprintf(stderr, "qvbench_gui: unknown case %s\n", kase.c_str());
        return 2;
    }

    for (double t : times) std::printf("T %.6f\n", t);
    std::printf("N %lld\n", n);
    std::printf("RSS %ld\n", qvbench::peak_rss_kb());
    std::fflush(stdout);
    // Tearing a million items down is no part of any case.
    std::_Exit(0);
}
