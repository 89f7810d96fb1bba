// Large documents: a 1 MB string, an object of 1,000,000 members and an array of
// 1,000,000 elements are opened, printed and saved whole, and the editor still takes
// commands afterwards. How fast is for the benchmarks; this only holds the behaviour.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include <wx/filename.h>
#include <wx/msgdlg.h>

#include "app/model/json.h"
#include "file_expect.h"
#include "window_fixture.h"

using testing_support::settle;

namespace {

std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Huge {
    const char* what;
    std::string text;            // the file's bytes, already in the compact form
    std::size_t top_items;       // items under the hidden root
    std::size_t last_index;      // tree index of the item Delete removes
    std::string after_delete_prefix;
};

std::string big_string() {
    std::string s;
    s.reserve(1 << 20);
    for (std::size_t i = 0; s.size() < (1u << 20); ++i) s += "text é " + std::to_string(i) + " ";
    return s;
}

std::string big_object() {
    std::string t = "{";
    for (int i = 0; i < 1000000; ++i) t += (i ? ",\"m" : "\"m") + std::to_string(i) + "\":" + std::to_string(i);
    return t + "}";
}

std::string big_array() {
    std::string t = "[";
    for (int i = 0; i < 1000000; ++i) t += (i ? "," : "") + std::to_string(i);
    return t + "]";
}

class HugeDocuments : public WindowTest {
protected:
    void SetUp() override {
        dir = wxFileName::CreateTempFileName("quorvix-huge");
        wxRemoveFile(dir);
        wxFileName::Mkdir(dir);
        open();
    }
    void TearDown() override {
        WindowTest::TearDown();
        wxFileName::Rmdir(dir, wxPATH_RMDIR_RECURSIVE);
    }
    wxString dir;
};

TEST_F(HugeDocuments, OpenPrintSaveAndKeepWorking) {
    const Huge cases[] = {
        {"1 MB string", "[\"" + big_string() + "\",1]", 2, 1, "[\""},
        {"1,000,000 members", big_object(), 1000000, 999999, "{\"m0\":0,"},
        {"1,000,000 elements", big_array(), 1000000, 999999, "[0,1,"},
    };
    for (const Huge& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = std::string((dir + "/doc.json").utf8_str());
        {
            std::ofstream out(file, std::ios::binary);
            out << c.text;
        }
        wxTEST_DIALOG(win->openfile(nullptr), ExpectFileDialog(wxString::FromUTF8(file)));
        settle(50);
        ASSERT_EQ(top().size(), c.top_items);

        // Both forms whole in the raw text; the compact one is a single line as long as
        // the file.
        for (int spaces : {2, 0}) {
            win->indent->SetValue(spaces);
            win->printify(nullptr);
            settle(50);
            EXPECT_TRUE(win->rawpanel->IsShown());
            EXPECT_TRUE(win->rawcontent->bytes() == (spaces ? qv::write_indented(win->json, 2) : c.text)) << spaces;
        }

        std::remove(file.c_str());
        wxTEST_DIALOG(win->savefile(nullptr), ExpectSaved());
        EXPECT_TRUE(read_all(file) == c.text);

        // Still usable: back to the tree, delete its last top item, save again.
        win->screen1(nullptr);
        settle(20);
        win->content->SelectItem(win->get_children(win->root).at(c.last_index));
        wxKeyEvent del(wxEVT_KEY_DOWN);
        del.m_keyCode = WXK_DELETE;
        del.SetEventObject(win->content);
        win->keypress(del);
        EXPECT_EQ(top().size(), c.top_items - 1);
        wxTEST_DIALOG(win->savefile(nullptr), ExpectSaved());
        const std::string saved = read_all(file);
        EXPECT_EQ(saved.compare(0, c.after_delete_prefix.size(), c.after_delete_prefix), 0);
        EXPECT_TRUE(qv::parse(saved) == win->json);
    }
}

}  // namespace
