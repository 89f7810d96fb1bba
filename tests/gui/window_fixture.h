// A main window built for one test, with helpers to look at its tree.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/weakref.h>

#include "app/model/json.h"
#include "app/mywin.h"
#include "app/treemap.h"
#include "support/gui_harness.h"

class WindowTest : public ::testing::Test {
protected:
    void TearDown() override {
        if (win) win->Destroy();
        testing_support::settle(20);
    }

    Mywin* open(const std::string& raw = "", bool from_file = false, const wxString& file = "") {
        StartText start;
        start.bytes = raw;
        start.from_file = from_file;
        return open(start, file);
    }
    Mywin* open(const StartText& start, const wxString& file) {
        win = new Mywin(nullptr, "Quorvix test", file, start);
        testing_support::settle(30);
        return win.get();
    }

    // Replaces the document and refills the tree, as a successful parse does.
    void load(const std::string& json_text) {
        win->json = qv::parse(json_text);
        win->filljson();
    }

    std::vector<wxTreeItemId> top() { return win->get_children(win->root); }
    wxString text(const wxTreeItemId& item) { return win->content->GetItemText(item); }
    std::string data(const wxTreeItemId& item) {
        const ItemData* d = item_data(win->content, item);
        return d ? d->bytes : std::string("<none>");
    }
    // The item under the hidden root reached by child indices.
    wxTreeItemId at(std::initializer_list<int> indices) {
        wxTreeItemId item = win->root;
        for (int i : indices) item = win->get_children(item).at(static_cast<std::size_t>(i));
        return item;
    }

    // The items under `item` as text{data}, each followed by its children in brackets.
    std::string shape(const wxTreeItemId& item) {
        std::string out;
        for (const wxTreeItemId& kid : win->get_children(item)) {
            if (!out.empty()) out += " ";
            out += std::string(text(kid).utf8_str()) + "{" + data(kid) + "}";
            std::string below = shape(kid);
            if (!below.empty()) out += "(" + below + ")";
        }
        return out;
    }
    std::string tree() { return shape(win->root); }
    void focus(const wxTreeItemId& item) { win->content->SelectItem(item); }

    wxWeakRef<Mywin> win;
};
