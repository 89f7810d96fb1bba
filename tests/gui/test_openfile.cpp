#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>

#include <wx/msgdlg.h>

#include "app/files/fileread.h"
#include "app/files/filesave.h"
#include "app/openfile.h"
#include "app/startfile.h"
#include "dialog_expect.h"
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
        open_fault_hook = nullptr;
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
    win->rawcontent->SetValue("raw text stays");
    std::string p = file("doc.json", "{\n  \"b\": [1, 2.50, 1E3, 12345678901234567890123],\n  \"a\": \"\xc3\xa9\\u00e9\"\n}\n");
    do_open(p);
    EXPECT_EQ(win->path, wxString(p));
    EXPECT_TRUE(win->panel->IsShown());
    EXPECT_FALSE(win->rawpanel->IsShown());
    EXPECT_EQ(top().size(), 2u);
    EXPECT_EQ(text(top()[0]), "b");
    EXPECT_EQ(win->rawcontent->GetValue(), "raw text stays");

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


// A save that fails says why, leaves the file as it was and keeps the window's file;
// the next Save asks where to save (Cancel there changes nothing and the Save after it
// asks again) until a save succeeds, whose file is the window's from then on.
TEST_F(OpenSave, AFailedSaveIsToldAndTheNextSaveAsks) {
    struct Case {
        const char* what;
        bool start_file;    // the window has a start file, else the first Save asks
        const char* chosen; // the name in the first save dialog, below the test folder
        std::function<void()> fault;
        const char* reason;
        bool not_a_number = false;  // the document is a NaN, which JSON has no text for
    };
    auto fail_at = [](qv::SaveStep at, int err) {
        return [at, err] { qv::save_fault_hook = [at, err](qv::SaveStep step) { return step == at ? err : 0; }; };
    };
    auto full_disk = [] {
        qv::save_write_hook = [](int, const void*, size_t) -> ssize_t {
            errno = ENOSPC;
            return -1;
        };
    };
    const Case cases[] = {
        {"a start file that may not be written", true, nullptr, fail_at(qv::SaveStep::open, EACCES),
         "Permission denied"},
        {"a start file on a full disk", true, nullptr, full_disk, "No space left on device"},
        {"no inode for the new copy", true, nullptr, fail_at(qv::SaveStep::create, ENOSPC),
         "No space left on device"},
        {"a chosen file in a folder that is not there", false, "gone/new.json", [] {}, "No such file or directory"},
        {"a chosen file on a full disk", false, "new.json", full_disk, "No space left on device"},
        {"a chosen file whose disk fails", false, "new.json", fail_at(qv::SaveStep::flush, EIO),
         "Input/output error"},
        {"a document the writer refuses", true, nullptr, [] {},
         "Out of range float values are not JSON compliant: nan", true},
    };
    const std::string good = (dir / "good.json").string();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string p = file("doc.json", "{\"old\": true}");
        StartText start;
        if (c.start_file) read_start_file(p, start);
        open(start, c.start_file ? wxString(p) : wxString());
        const wxString before = win->path;
        load("[\"new\"]");
        // The tree shows no such value; only the document holds it.
        if (c.not_a_number) win->json = qv::Value::floating(std::numeric_limits<double>::quiet_NaN());
        const std::size_t entries = std::distance(fs::directory_iterator(dir), fs::directory_iterator());

        c.fault();
        const dialog_expect::ExpectInfo told(wxString("Error while saving file.\n") + c.reason);
        testing::internal::CaptureStderr();
        if (c.chosen) {
            wxTEST_DIALOG(win->savefile(nullptr), ExpectFileDialog((dir / c.chosen).string()), told);
        } else {
            wxTEST_DIALOG(win->savefile(nullptr), told);
        }
        EXPECT_NE(testing::internal::GetCapturedStderr().find(c.reason), std::string::npos);
        qv::save_fault_hook = nullptr;
        qv::save_write_hook = nullptr;
        EXPECT_EQ(content(p), "{\"old\": true}");
        EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), entries)
            << "a file was left beside it";
        EXPECT_EQ(win->path, before);

        // The next Save asks, also after a Cancel there.
        wxString message;
        wxTEST_DIALOG(win->savefile(nullptr), ExpectFileDialog("", wxID_CANCEL, &message));
        EXPECT_EQ(message, "Where would you like to save the file?");
        EXPECT_EQ(win->path, before);
        if (c.not_a_number) load("[\"new\"]");
        wxTEST_DIALOG(win->savefile(nullptr), ExpectFileDialog(good), ExpectSaved());
        EXPECT_EQ(content(good), "[\"new\"]");
        EXPECT_EQ(win->path, wxString(good));
        load("[2]");
        do_save();
        EXPECT_EQ(content(good), "[2]");
        EXPECT_EQ(content(p), "{\"old\": true}");
        fs::remove(good);
        win->Destroy();
        settle(20);
    }
}

// Open gives the window a file that was just read: after a failed save, Save writes
// the opened file without asking, as after any Open.
TEST_F(OpenSave, AnOpenAfterAFailedSaveSavesToTheOpenedFile) {
    const std::string p = file("doc.json", "[1]");
    const std::string other = file("other.json", "[\"other\"]");
    StartText start;
    read_start_file(p, start);
    open(start, p);
    qv::save_fault_hook = [](qv::SaveStep step) { return step == qv::SaveStep::open ? EROFS : 0; };
    wxTEST_DIALOG(win->savefile(nullptr), dialog_expect::ExpectInfo("Error while saving file.\nRead-only file system"));
    qv::save_fault_hook = nullptr;
    do_open(other);
    load("[\"edited\"]");
    do_save();
    EXPECT_EQ(content(other), "[\"edited\"]");
    EXPECT_EQ(content(p), "[1]");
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

// The raw text is the user's: Open neither shows the opened file there nor drops
// what was typed and not parsed, and a Parse then makes that text the document.
TEST_F(OpenSave, OpenLeavesTheRawTextAsItWas) {
    struct Case {
        const char* what;
        const char* raw;  // what the raw text holds when Open comes
        bool parses;
    };
    const Case cases[] = {
        {"the former document's text", "{\"former\": [1, 2]}", true},
        {"typed and not parsed", "[\"typed\", ", false},
    };
    const std::string other = file("other.json", "[\"opened\"]");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open();
        win->rawcontent->SetValue(c.raw);
        if (c.parses) {
            win->parsecontent(nullptr);  // the document now is that text, shown as a tree
            win->screen2(nullptr);
        }
        do_open(other);
        EXPECT_EQ(qv::write_compact(win->json), "[\"opened\"]");
        EXPECT_EQ(win->rawcontent->bytes(), c.raw);
        if (c.parses) {
            win->screen2(nullptr);
            win->parsecontent(nullptr);
            EXPECT_EQ(qv::write_compact(win->json), "{\"former\":[1,2]}");
            EXPECT_EQ(text(top().at(0)), "former");
        }
        win->Destroy();
        settle(20);
    }
}

// A failure at any step of Open leaves the document, the tree and the window's file
// as they were, so that a Save after it writes the old document to the old file;
// once all three are the new ones, a later failure leaves them so, together.
TEST_F(OpenSave, AFailedOpenChangesNothingOrEverythingTogether) {
    struct Case {
        OpenStep step;
        bool changed;
    };
    const Case cases[] = {
        {OpenStep::read, false},
        {OpenStep::parse, false},
        {OpenStep::fill, false},
        {OpenStep::show, true},
    };
    const std::string old_file = (dir / "old.json").string();
    const std::string new_file = (dir / "new.json").string();
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.step));
        file("old.json", "{\"old\": [1, 2]}");
        file("new.json", "[\"new\", {\"n\": 3}]");
        StartText start;
        read_start_file(old_file, start);
        open(start, old_file);
        win->screen1(nullptr);
        win->rawcontent->SetValue("raw");
        wxPanel* const old_panel = win->panel;
        wxTreeCtrl* const old_tree = win->content;
        const wxTreeItemId old_item = top().at(0);
        const std::size_t windows = win->GetChildren().size();

        open_fault_hook = [&c](OpenStep step) {
            if (step == c.step) throw std::bad_alloc();
        };
        wxTEST_DIALOG(EXPECT_THROW(win->openfile(nullptr), std::bad_alloc), ExpectFileDialog(new_file));
        open_fault_hook = nullptr;
        settle(20);
        EXPECT_EQ(win->rawcontent->bytes(), "raw");
        if (c.changed) {
            EXPECT_EQ(win->path, wxString(new_file));
            EXPECT_EQ(qv::write_compact(win->json), "[\"new\",{\"n\":3}]");
            EXPECT_NE(win->content, old_tree);
            EXPECT_EQ(text(top().at(0)), "new");
        } else {
            EXPECT_EQ(win->path, wxString(old_file));
            EXPECT_EQ(qv::write_compact(win->json), "{\"old\":[1,2]}");
            EXPECT_EQ(win->panel, old_panel);
            EXPECT_EQ(win->content, old_tree);
            EXPECT_EQ(top().at(0), old_item);
            EXPECT_EQ(text(old_item), "old");
            EXPECT_TRUE(win->panel->IsShown());
            EXPECT_EQ(win->GetChildren().size(), windows) << "the new screen was left behind";
        }
        // Save goes where the document came from.
        do_save();
        EXPECT_EQ(content(c.changed ? new_file : old_file), c.changed ? "[\"new\",{\"n\":3}]" : "{\"old\":[1,2]}");
        win->Destroy();
        settle(20);
    }
}

// A start file that exists and could not be read may hold what the user needs: Save
// asks where to save, also after a Parse, until the user picks a file in the dialog.
// A name that names nothing is made by the first Save without a question.
TEST_F(OpenSave, AStartFileThatCouldNotBeReadIsSavedOverOnlyByChoice) {
    const std::string huge = file("huge.json", "");
    ASSERT_EQ(::truncate(huge.c_str(), 3LL << 30), 0);  // more than the raw text holds
    const std::string fifo = (dir / "pipe.json").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    fs::create_directory(dir / "folder.json");
    struct Case {
        const char* what;
        std::string path;
        const char* raw;  // the --raw text
        bool asks;
    };
    const Case cases[] = {
        {"too large for the raw text", huge, "", true},
        {"too large, with a --raw text that parses", huge, "[1]", true},
        {"a named pipe nothing writes to", fifo, "", true},
        {"a folder", (dir / "folder.json").string(), "", true},
        {"nothing by that name", (dir / "later.json").string(), "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartText start;
        start.bytes = c.raw;
        wxTEST_DIALOG(read_start_file(c.path, start), dialog_expect::ExpectInfo("Error while opening file."));
        EXPECT_EQ(start.bytes, c.raw);
        EXPECT_FALSE(start.from_file);
        EXPECT_EQ(start.save_asks, c.asks);
        open(start, wxString::FromUTF8(c.path));
        // Opening on an unreadable file changes no part of it.
        EXPECT_EQ(win->path, wxString::FromUTF8(c.path));
        if (c.path == huge) EXPECT_EQ(fs::file_size(huge), 3ull << 30);
        if (!c.asks) {
            load("{\"k\": 1}");
            do_save();
            EXPECT_EQ(content(c.path), "{\"k\":1}");
            win->Destroy();
            settle(20);
            continue;
        }
        load("{\"k\": 1}");
        wxString message;
        wxTEST_DIALOG(win->savefile(nullptr), ExpectFileDialog("", wxID_CANCEL, &message));
        EXPECT_EQ(message, "Where would you like to save the file?");
        win->rawcontent->SetValue("[2]");
        win->parsecontent(nullptr);
        wxTEST_DIALOG(win->savefile(nullptr), ExpectFileDialog("", wxID_CANCEL));
        EXPECT_EQ(win->path, wxString::FromUTF8(c.path));
        if (c.path == huge) EXPECT_EQ(fs::file_size(huge), 3ull << 30);

        // Picked in the dialog, the file is the window's file from then on.
        const std::string chosen = (dir / "chosen.json").string();
        wxTEST_DIALOG(win->savefile(nullptr), ExpectFileDialog(chosen), ExpectSaved());
        do_save();
        EXPECT_EQ(content(chosen), "[2]");
        fs::remove(chosen);
        win->Destroy();
        settle(20);
    }
}
