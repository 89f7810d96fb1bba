// The mapping of the document onto the tree control: the fill and the item helpers.
#include "app/treemap.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "app/model/document.h"
#include "app/model/json.h"
#include "app/mywin.h"
#include "app/wxtext.h"

namespace {

// Makes the items' texts and appends them. A tree of a million items is mostly
// allocation, so each item costs what appending a ready text costs the toolkit: the
// text is made in buffers kept from item to item, and only the item's own copy of it
// is allocated.
class Filler {
public:
    explicit Filler(wxTreeCtrl* tree) : tree_(tree) {}

    wxTreeItemId append(const wxTreeItemId& parent, const wxString& text, std::string data) {
        return tree_->AppendItem(parent, text, -1, -1, new ItemData(std::move(data)));
    }

    // The text of UTF-8 bytes: ASCII (most texts) widens directly, anything else goes
    // through the general conversion, which also stands in for bytes no text can hold.
    const wxString& text(std::string_view utf8) {
        unsigned char any = 0;
        for (char c : utf8) any |= static_cast<unsigned char>(c);
        if (any >= 0x80) {
            text_ = to_wx(std::string(utf8));
            return text_;
        }
        wide_.resize(utf8.size());
        for (std::size_t k = 0; k < utf8.size(); ++k) wide_[k] = static_cast<wchar_t>(utf8[k]);
        text_.assign(wide_.data(), wide_.size());
        return text_;
    }

    // A member item's data, the compact text of its name, made in a kept buffer
    // and copied out at its exact size, as the toolkit is given a ready string.
    std::string name_data(std::string_view name) {
        bytes_.clear();
        qv::append_compact(bytes_, name);
        return bytes_;
    }

    // Appends the item of the scalar `v`: its plain text, and as data its compact text,
    // or `index` for an element. A number's two texts are the same, made once.
    wxTreeItemId scalar(const wxTreeItemId& parent, const qv::Value& v, std::string* index) {
        const wxString* label;
        bytes_.clear();
        switch (v.kind()) {
            case qv::Kind::String:
                label = &text(v.str());
                if (!index) qv::append_compact(bytes_, v);
                break;
            case qv::Kind::True: label = &true_; bytes_ = "true"; break;
            case qv::Kind::False: label = &false_; bytes_ = "false"; break;
            case qv::Kind::Null: label = &none_; bytes_ = "null"; break;
            default:
                // Integers and finite floats (the only ones a read document holds) are
                // written as their plain text.
                bytes_ = qv::plain_text(v);
                label = &text(bytes_);
                if (!index && v.is_float() && !std::isfinite(v.as_double())) bytes_ = qv::corrected(v);
        }
        return append(parent, *label, index ? std::move(*index) : bytes_);
    }

    const wxString list_node = "List Node:";
    const wxString object_node = "Object Node:";

private:
    wxTreeCtrl* tree_;
    std::wstring wide_;
    wxString text_;
    std::string bytes_;
    const wxString true_ = "True";
    const wxString false_ = "False";
    const wxString none_ = "None";
};

// One container whose items are being appended: the walk keeps these on a stack of
// its own so that deep documents cannot overflow the call stack.
struct Pending {
    wxTreeItemId parent;
    const qv::Value* container;
    std::size_t next = 0;
};

}  // namespace

void create_tree_from_json(const wxTreeItemId& parent, const qv::Value& data, wxTreeCtrl* tree) {
    Filler fill(tree);
    if (data.is_scalar()) {
        fill.scalar(parent, data, nullptr);
        return;
    }
    std::vector<Pending> stack;
    stack.push_back({parent, &data});
    while (!stack.empty()) {
        Pending& top = stack.back();
        const qv::Value& c = *top.container;
        if (top.next >= c.size()) {
            stack.pop_back();
            continue;
        }
        const std::size_t i = top.next++;
        const wxTreeItemId where = top.parent;  // `top` may move when the stack grows
        if (c.is_object()) {
            const qv::Member& member = c.as_object().begin()[static_cast<std::ptrdiff_t>(i)];
            const qv::Value& value = member.second;
            wxTreeItemId item = fill.append(where, fill.text(member.first), fill.name_data(member.first));
            if (value.is_scalar()) {
                fill.scalar(item, value, nullptr);
            } else {
                stack.push_back({item, &value});
            }
        } else {
            const qv::Value& e = c.as_array()[i];
            std::string index = std::to_string(i);
            if (e.is_array()) {
                stack.push_back({fill.append(where, fill.list_node, std::move(index)), &e});
            } else if (e.is_object()) {
                stack.push_back({fill.append(where, fill.object_node, std::move(index)), &e});
            } else {
                fill.scalar(where, e, &index);
            }
        }
    }
}

void Mywin::filljson() {
    content->DeleteAllItems();
    root = content->AddRoot("JSON.");
    create_tree_from_json(root, json, content);
    Refresh();
}

std::vector<wxTreeItemId> Mywin::get_children(const wxTreeItemId& c) { return getkids(content, c); }

qv::KeyPath Mywin::keys(const wxTreeItemId& f, bool kf) {
    qv::KeyPath path;
    if (!f.IsOk() || f == root) return path;
    for (wxTreeItemId item = f; item != root; item = content->GetItemParent(item)) {
        if (!item.IsOk()) throw qv::ModelError("the item is not in the tree");
        const ItemData* data = item_data(content, item);
        if (!data) throw qv::ModelError("the item carries no data");
        path.push_back(qv::uncorrected(data->bytes));
    }
    std::reverse(path.begin(), path.end());
    if (kf) path.pop_back();
    return path;
}

wxTreeItemId focused_item(wxTreeCtrl* tree, const wxTreeItemId& root) {
    wxTreeItemId f = tree->GetFocusedItem();
    if (!f.IsOk() || f == root) return wxTreeItemId();
    return f;
}

// The tree holds only ItemData: testing for that exact type costs less than a cast that
// searches the class tree, once per item of a walk.
ItemData* item_data(wxTreeCtrl* tree, const wxTreeItemId& item) {
    wxTreeItemData* data = tree->GetItemData(item);
    return data && typeid(*data) == typeid(ItemData) ? static_cast<ItemData*>(data) : nullptr;
}

void set_item_data(wxTreeCtrl* tree, const wxTreeItemId& item, std::string bytes) {
    if (ItemData* mine = item_data(tree, item)) {
        mine->bytes = std::move(bytes);
        return;
    }
    wxTreeItemData* old = tree->GetItemData(item);
    tree->SetItemData(item, new ItemData(std::move(bytes)));
    delete old;
}

void clear_item_data(wxTreeCtrl* tree, const wxTreeItemId& item) {
    wxTreeItemData* old = tree->GetItemData(item);
    tree->SetItemData(item, nullptr);
    delete old;
}

void renumber_after(wxTreeCtrl* tree, const wxTreeItemId& item, std::int64_t first) {
    const wxTreeItemId parent = tree->GetItemParent(item);
    if (!parent.IsOk()) return;
    bool after = false;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree->GetFirstChild(parent, cookie); child.IsOk();
         child = tree->GetNextChild(parent, cookie)) {
        if (child == item) {
            after = true;
        } else if (after) {
            // An index's data is its decimal digits, written in place: a renumbering
            // of a long array costs no trip through the writer and no allocation of
            // new data per item.
            ItemData* data = item_data(tree, child);
            if (!data) continue;
            char digits[24];
            const auto written = std::to_chars(digits, digits + sizeof digits, first++);
            data->bytes.assign(digits, written.ptr);
        }
    }
}

bool is_empty_document(const qv::Value& json) {
    return json == qv::Value::array() || json == qv::Value::object();
}
