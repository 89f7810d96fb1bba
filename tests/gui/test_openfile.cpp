#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <wx/msgdlg.h>

#include "app/core/filesave.h"
#include "file_expect.h"
#include "window_fixture.h"

namespace fs = std::filesystem;
using testing_support::settle;

class OpenSave : public WindowTest {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/quorvix-open-XXXXXX";
        dir = mkdtemp(tmpl);
    }
    void TearDown() override {
        WindowTest::TearDown();
        qv::save_write_hook = nullptr;
        fs::remove_all(dir);
    }
    std::string file(const std::string& name, const std::string& bytes) {
        std::string p = (dir / name).string();
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
    std::string content(const std::string& p) { return qv::read_file_bytes(p); }
    void do_open(const std::string& p) { wxTEST_DIALOG(win->openfile(nullptr), ExpectFileDialog(p)); }
    void do_save() { wxTEST_DIALOG(win->savefile(nullptr), ExpectSaved()); }
    fs::path dir;
};

TEST_F(OpenSave, OpenThenSaveWritesTheCompactForm) {
    open();
    win->screen2(nullptr);
    win->rawcontent->SetValue("the former document's text");
    const std::string bytes = "{\n  \"b\": [1, 2.50, 1E3, 12345678901234567890123],\n  \"a\": \"\xc3\xa9\\u00e9\"\n}\n";
    std::string p = file("doc.json", bytes);
    do_open(p);
    EXPECT_EQ(win->path, wxString(p));
    EXPECT_TRUE(win->panel->IsShown());
    EXPECT_FALSE(win->rawpanel->IsShown());
    EXPECT_EQ(top().size(), 2u);
    EXPECT_EQ(text(top()[0]), "b");
    // The raw text now shows the opened file, so a Parse there reads that document.
    EXPECT_EQ(win->rawcontent->bytes(), bytes);
    qv::Value opened = win->json;
    win->parsecontent(nullptr);
    EXPECT_TRUE(win->json.identical(opened));

    win->indent->SetValue(2);  // the indentation never applies to files
    do_save();  // no file dialog: the window has a file now
    EXPECT_EQ(content(p), "{\"b\":[1,2.5,1000.0,12345678901234567890123],\"a\":\"\xc3\xa9\xc3\xa9\"}");
}

TEST_F(OpenSave, OpenOfABrokenOrEmptyFileChangesNothing) {
    open();
    load("[1]");
    win->rawcontent->SetValue("[1]");
    for (const char* bytes : {"", "[1,", "\xff"}) {
        std::string p = file("bad.json", bytes);
        wxTreeItemId before = top()[0];
        wxTEST_DIALOG(EXPECT_ANY_THROW(win->openfile(nullptr)), ExpectFileDialog(p));
        EXPECT_EQ(win->path, "");
        EXPECT_EQ(qv::write_compact(win->json), "[1]");
        EXPECT_EQ(top()[0], before);  // the very same tree
        EXPECT_EQ(win->rawcontent->bytes(), "[1]");
    }
    // Cancel changes nothing either.
    wxTEST_DIALOG(win->openfile(nullptr), ExpectFileDialog("", wxID_CANCEL));
    EXPECT_EQ(win->path, "");
}

TEST_F(OpenSave, SaveWithoutAFileAsksOnceThenWritesWithoutAsking) {
    open();
    load("{\"x\": [true, null]}");
    std::string p = (dir / "new.json").string();
    wxString message;
    wxTEST_DIALOG(win->savefile(nullptr), ExpectFileDialog(p, wxID_OK, &message), ExpectSaved());
    EXPECT_EQ(message, "Where would you like to save the file?");
    EXPECT_EQ(win->path, wxString(p));
    EXPECT_EQ(content(p), "{\"x\":[true,null]}");
    load("[]");
    do_save();
    EXPECT_EQ(content(p), "[]");
}

TEST_F(OpenSave, CancelInTheSaveDialogWritesNothing) {
    open();
    wxTEST_DIALOG(win->savefile(nullptr), ExpectFileDialog("", wxID_CANCEL));
    EXPECT_EQ(win->path, "");
    EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(OpenSave, AStartFileThatCouldNotBeReadIsSavedToWithoutAsking) {
    std::string p = (dir / "later.json").string();
    open("", false, p);  // the start could not read it: no start text, but the name stays
    load("{\"k\": 1}");
    do_save();
    EXPECT_EQ(content(p), "{\"k\":1}");
}

TEST_F(OpenSave, AFailedSaveKeepsTheOldFileAndShowsNothing) {
    std::string p = file("keep.json", "{\"old\": true}");
    open("", false, p);
    load("[\"a long new content\"]");
    qv::save_write_hook = [](int, const void*, size_t) -> ssize_t {
        errno = ENOSPC;
        return -1;
    };
    // An error, and no "File Saved!" (an unexpected dialog fails the test).
    EXPECT_THROW(win->savefile(nullptr), std::runtime_error);
    EXPECT_EQ(content(p), "{\"old\": true}");
}
