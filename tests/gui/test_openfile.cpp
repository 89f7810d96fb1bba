#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <wx/msgdlg.h>

#include "app/files/fileread.h"
#include "app/files/filesave.h"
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
        qv::save_fault_hook = nullptr;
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

// Start files that read but do not parse (a number beyond a double, data after the
// value): the document is the empty array, and Save must not put it over the file's
// bytes unless the user picks that file in the save dialog.
TEST_F(OpenSave, AStartFileThatDidNotParseIsReplacedOnlyByTheUsersChoice) {
    for (const char* bytes : {"1e400", "[1] 2"}) {
        SCOPED_TRACE(bytes);
        std::string p = file("start.json", bytes);
        wxTEST_DIALOG(open(bytes, true, p), wxExpectModal<wxMessageDialog>(wxID_OK));
        EXPECT_EQ(win->path, wxString(p));

        wxString message;
        long style = 0;
        wxTEST_DIALOG(win->savefile(nullptr), ExpectFileDialog("", wxID_CANCEL, &message, &style));
        EXPECT_EQ(message, "Where would you like to save the file?");
        EXPECT_TRUE(style & wxFD_SAVE);
        EXPECT_TRUE(style & wxFD_OVERWRITE_PROMPT);
        EXPECT_EQ(content(p), bytes);
        EXPECT_EQ(win->path, wxString(p));

        // A document built in the tree instead still asks; picking the file replaces it,
        // and from then on Save goes there without asking.
        load("[5]");
        wxTEST_DIALOG(win->savefile(nullptr), ExpectFileDialog(p), ExpectSaved());
        EXPECT_EQ(content(p), "[5]");
        load("[6]");
        do_save();
        EXPECT_EQ(content(p), "[6]");
        win->Destroy();
        settle(20);
    }
}

TEST_F(OpenSave, AParseOrAnOpenAfterAFailedStartSavesAsUsual) {
    std::string p = file("start.json", "[1,");
    wxTEST_DIALOG(open("[1,", true, p), wxExpectModal<wxMessageDialog>(wxID_OK));
    win->rawcontent->SetValue("[1, 2]");
    win->parsecontent(nullptr);
    do_save();
    EXPECT_EQ(content(p), "[1,2]");
    win->Destroy();
    settle(20);

    std::string other = file("other.json", "{\"o\": 1}");
    wxTEST_DIALOG(open("[1,", true, p), wxExpectModal<wxMessageDialog>(wxID_OK));
    do_open(other);
    load("{\"o\": 2}");
    do_save();
    EXPECT_EQ(content(other), "{\"o\":2}");
    EXPECT_EQ(content(p), "[1,2]");
}
