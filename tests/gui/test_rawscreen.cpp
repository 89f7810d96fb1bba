/*
 * Exercises the main window's raw text screen. It covers printing the document into the raw text
 * at the chosen indentation, parsing that text back into the tree, and where a failed parse leaves
 * the caret. Tests call the window's handlers directly. The message box a failed parse raises is
 * answered through wxTEST_DIALOG, with ExpectMessage recording its text and caption. Before each
 * parse, the RawScreen fixture runs the reader on the same text to learn whether a box will
 * appear, because wxTEST_DIALOG reports an expected dialog that never shows. Cases include UTF-8
 * byte offsets, bad bytes, NUL bytes and CR LF line breaks read from files.
 */
#include <wx/msgdlg.h>

#include "app/model/document.h"
#include "app/wxtext.h"
#include "window_fixture.h"

using testing_support::settle;

namespace {

// Captures the text of the message box a parse error shows.
class ExpectMessage : public wxExpectModalBase<wxMessageDialog> {
public:
    // Both pointers must outlive the expectation; caption may be null when only the message is
    // checked.
    explicit ExpectMessage(wxString* text, wxString* caption = nullptr) : text_(text), caption_(caption) {}

protected:
    // Copies the message, and the title when asked, then returns wxID_OK as if OK were pressed,
    // which closes the box.
    int OnInvoked(wxMessageDialog* dlg) const override {
        *text_ = dlg->GetMessage();
        if (caption_) *caption_ = dlg->GetTitle();
        return wxID_OK;
    }

private:
    // Destinations owned by the caller; OnInvoked is const, so it writes through these pointers
    // rather than into members.
    wxString* text_;
    wxString* caption_;
};

}  // namespace

class RawScreen : public WindowTest {
protected:
    // Parses `raw` through the raw text as Parse does; returns the message shown, if any.
    wxString parse(const wxString& raw, wxString* caption = nullptr) {
        // The handler parses the control's text, so the control must hold `raw` before
        // parsecontent runs.
        win->rawcontent->SetValue(raw);
        wxString shown;
        // The reader here only predicts the outcome and its result is discarded; a DecodeError
        // leaves fails true, so the handler is then wrapped to answer its box, while any other
        // exception leaves the helper and fails the test.
        bool fails = true;
        try {
            qv::parse(from_wx(raw));
            fails = false;
        } catch (const qv::DecodeError&) {
        }
        if (fails) {
            wxTEST_DIALOG(win->parsecontent(nullptr), ExpectMessage(&shown, caption));
        } else {
            win->parsecontent(nullptr);
        }
        // Empty after a successful parse, since no box ran to fill it.
        return shown;
    }
};

// Indent 0 gives compact text with no spaces after colons or commas; 2 and 4 put each member and
// element on its own line, and an empty object stays {} on one line.
TEST_F(RawScreen, PrintRawUsesTheIndentation) {
    open();
    load(R"({"a": [1, {"b": null}], "c": {}})");
    struct Case { int indent; const char* text; } cases[] = {
        {0, R"({"a":[1,{"b":null}],"c":{}})"},
        {2, "{\n  \"a\": [\n    1,\n    {\n      \"b\": null\n    }\n  ],\n  \"c\": {}\n}"},
        {4, "{\n    \"a\": [\n        1,\n        {\n            \"b\": null\n        }\n    ],\n    \"c\": {}\n}"},
    };
    for (const Case& c : cases) {
        win->indent->SetValue(c.indent);
        // Filling the control with other text first shows that printing overwrites the raw text
        // instead of keeping edits that were never parsed.
        win->rawcontent->SetValue("unparsed edits are discarded");
        win->printify(nullptr);
        EXPECT_EQ(from_wx(win->rawcontent->GetValue()), c.text) << c.indent;
        // Printing also switches screens: the raw panel is shown and the tree panel hidden.
        EXPECT_TRUE(win->rawpanel->IsShown());
        EXPECT_FALSE(win->panel->IsShown());
    }
    load("[]");
    win->indent->SetValue(0);
    win->printify(nullptr);
    EXPECT_EQ(win->rawcontent->GetValue(), "[]");
}

// An infinite double has no JSON form, so the writer throws WriteError up to the caller; the raw
// text keeps "kept" and the tree screen stays shown.
TEST_F(RawScreen, PrintRawOfADocumentTheWriterRefusesChangesNothing) {
    open();
    win->json = qv::Value::array();
    win->json.as_array().push_back(qv::Value::floating(std::numeric_limits<double>::infinity()));
    win->rawcontent->SetValue("kept");
    EXPECT_THROW(win->printify(nullptr), qv::WriteError);
    EXPECT_EQ(win->rawcontent->GetValue(), "kept");
    EXPECT_TRUE(win->panel->IsShown());
}

TEST_F(RawScreen, ParseFillsTheTreeAndShowsIt) {
    open();
    // Starting on the raw screen lets the checks show that a successful parse switches back to the
    // tree and gives it focus.
    win->screen2(nullptr);
    EXPECT_EQ(parse("[1, \"x\"]"), "");
    EXPECT_EQ(top().size(), 2u);
    EXPECT_TRUE(win->panel->IsShown());
    EXPECT_FALSE(win->rawpanel->IsShown());
    EXPECT_EQ(wxWindow::FindFocus(), win->content);
    // A scalar text makes a scalar document.
    EXPECT_EQ(parse("true"), "");
    ASSERT_EQ(top().size(), 1u);
    EXPECT_EQ(text(top()[0]), "True");
}

TEST_F(RawScreen, ParseErrorsPutTheCaretAtTheError) {
    open();
    load("[7]");
    struct Case { wxString raw; long caret; const char* where; } cases[] = {
        {"", 0, ", Line 1, column 1"},
        {"[1 2]", 3, ", Line 1, column 4"},
        {"[1,\n 2,\n x]", 9, ", Line 3, column 2"},
        {"{\"a\" 1}", 5, ", Line 1, column 6"},
        // The caret is a byte position of the control's UTF-8 text.
        {wxString::FromUTF8("[\"\U0001F600\",\n x]"), 10, ", Line 2, column 2"},
        {wxString::FromUTF8("[\"\u4E2D\u6587\" x]"), 10, ", Line 1, column 7"},
        {wxString::FromUTF8("{\"\u00E9\":\n\n  }"), 10, ", Line 3, column 3"},
        {"[1,", 3, ", Line 1, column 4"},
        {"[1] x", 4, ", Line 1, column 5"},
    };
    for (const Case& c : cases) {
        // Each case starts on the raw screen, so the last check shows that a failed parse stays
        // there.
        win->screen2(nullptr);
        wxString caption;
        wxString shown = parse(c.raw, &caption);
        EXPECT_TRUE(shown.EndsWith(c.where)) << shown << " for " << c.raw;
        EXPECT_FALSE(shown.StartsWith(",")) << "the reader's message comes first";
        EXPECT_EQ(caption, "Information.");
        EXPECT_EQ(win->rawcontent->GetInsertionPoint(), c.caret) << c.raw;
        // Nothing else changes: the document, the tree, the text and the screen.
        EXPECT_EQ(qv::write_compact(win->json), "[7]");
        EXPECT_EQ(top().size(), 1u);
        EXPECT_EQ(win->rawcontent->GetValue(), c.raw);
        EXPECT_TRUE(win->rawpanel->IsShown());
    }
}

TEST_F(RawScreen, PrintThenParseGivesTheSameDocument) {
    open();
    // The text holds values a lossy round trip would alter: integers wider than 64 bits, the
    // smallest subnormal double, negative zero, escaped non-ASCII text, a lone surrogate escape
    // and members out of sorted order.
    const std::string doc =
        "{\"z\":123456789012345678901234567890,\"a\":[0.1,1e+300,5e-324,-0.0,-98765432109876543210],"
        "\"s\":\"\\u00e9\\ud83d\\ude00 \\\"q\\\" \\n\\t\\\\\",\"lone\":\"\\ud800\",\"m\":{\"y\":null,\"b\":true}}";
    for (int indent : {0, 2, 4}) {
        load(doc);
        qv::Value before = win->json;
        win->indent->SetValue(indent);
        win->printify(nullptr);
        win->parsecontent(nullptr);
        EXPECT_TRUE(win->json.identical(before)) << indent;
        EXPECT_EQ(qv::write_compact(win->json), qv::write_compact(before));
    }
}

// A start text that fails to parse raises its box while the window is built, so wxTEST_DIALOG
// wraps open itself; the document stays an empty array.
TEST_F(RawScreen, StartTextThatIsNotJsonEndsOnTheRawScreen) {
    wxString shown;
    wxTEST_DIALOG(open("[1,"), ExpectMessage(&shown));
    EXPECT_TRUE(shown.EndsWith(", Line 1, column 4")) << shown;
    EXPECT_TRUE(win->rawpanel->IsShown());
    EXPECT_FALSE(win->panel->IsShown());
    EXPECT_EQ(win->rawcontent->GetInsertionPoint(), 3);
    EXPECT_TRUE(win->json.identical(qv::Value::array()));
}

// An empty file read from disk gets the same parse error as any start text, and its path is still
// kept.
TEST_F(RawScreen, AnEmptyFileIsAStartText) {
    wxString shown;
    wxTEST_DIALOG(open("", true, "empty.json"), ExpectMessage(&shown));
    EXPECT_TRUE(shown.EndsWith(", Line 1, column 1")) << shown;
    EXPECT_TRUE(win->rawpanel->IsShown());
    EXPECT_EQ(win->path, "empty.json");
}

TEST_F(RawScreen, FileBytesAreShownAsTheyAreAndTheCaretFindsTheError) {
    // A bad byte shows as a replacement character, and the parse reports the bad byte
    // rather than accepting the altered text; a NUL byte and a CR LF are shown as the
    // file holds them.
    const std::string r = "\xEF\xBF\xBD";
    // In the CJK case the bad byte follows a three-byte character, so the caret is at byte 5 while
    // the message says column 4.
    struct Case {
        const char* what;
        std::string bytes, shown;
        long caret;
        const char* where;
    } cases[] = {
        {"a bad byte", "[\"ab\xff\"]", "[\"ab" + r + "\"]", 4, ", Line 1, column 5"},
        {"a bad byte after CJK text", "[\"\xe4\xb8\xad\xff\"]", "[\"\xe4\xb8\xad" + r + "\"]", 5, ", Line 1, column 4"},
        {"a NUL byte", std::string("[\"a\0b\"]", 7), std::string("[\"a\0b\"]", 7), 3, ", Line 1, column 4"},
        {"CR LF line breaks", "[1,\r\n x]", "[1,\r\n x]", 6, ", Line 2, column 2"},
    };
    for (const Case& c : cases) {
        wxString shown;
        wxTEST_DIALOG(open(c.bytes, true, "bad.json"), ExpectMessage(&shown));
        EXPECT_EQ(win->rawcontent->bytes(), c.shown) << c.what;
        EXPECT_TRUE(shown.EndsWith(c.where)) << shown << " for " << c.what;
        EXPECT_EQ(win->rawcontent->GetInsertionPoint(), c.caret) << c.what;
        EXPECT_TRUE(win->json.identical(qv::Value::array())) << c.what;
        // Each case opens its own window; destroying it and settling lets the weak reference go
        // null before the next open and before TearDown.
        win->Destroy();
        settle(20);
    }
}

// A failed parse collapses the selection to the error: with all of [1, x, 2] selected, both ends
// move to 4, the offset of x.
TEST_F(RawScreen, TheCaretAfterAnErrorIsNoSelection) {
    open();
    win->screen2(nullptr);
    win->rawcontent->SetValue("[1, x, 2]");
    win->rawcontent->SetSelection(0, 9);
    wxString shown;
    wxTEST_DIALOG(win->parsecontent(nullptr), ExpectMessage(&shown));
    long from = -1, to = -1;
    win->rawcontent->GetSelection(&from, &to);
    EXPECT_EQ(std::make_pair(from, to), std::make_pair(4L, 4L));
}

// Checks the control's setup: no lexer, a UTF-8 code page, no wrapping, a horizontal scroll bar,
// zero-width margins and a caret period of 0.
TEST_F(RawScreen, RawTextIsAPlainTextControl) {
    open();
    RawText* raw = win->rawcontent;
    EXPECT_EQ(raw->GetName(), "JSON File Content");
    EXPECT_EQ(raw->GetLexer(), wxSTC_LEX_NULL);
    EXPECT_EQ(raw->GetCodePage(), wxSTC_CP_UTF8);
    EXPECT_EQ(raw->GetWrapMode(), wxSTC_WRAP_NONE);
    EXPECT_TRUE(raw->GetUseHorizontalScrollBar());
    EXPECT_EQ(raw->GetEOLMode(), wxSTC_EOL_LF) << "Enter types the raw text's own line break";
    EXPECT_EQ(raw->GetCaretPeriod(), 0);
    for (int margin = 0; margin <= wxSTC_MAX_MARGIN; ++margin) EXPECT_EQ(raw->GetMarginWidth(margin), 0) << margin;

    // The text in is the text out, through the text-control calls as well.
    const wxString text = wxString::FromUTF8("{\"\u4E2D\u6587\": \"\U0001F600\",\n \"x\": 1}");
    raw->SetValue(text);
    EXPECT_EQ(raw->GetValue(), text);
    EXPECT_EQ(raw->GetInsertionPoint(), 0);
    // Positions are UTF-8 bytes: 2 to 8 span the two three-byte characters after the opening brace
    // and quote.
    EXPECT_EQ(raw->GetRange(2, 8), wxString::FromUTF8("\u4E2D\u6587"));
    EXPECT_FALSE(raw->CanUndo()) << "a text set by the program is no undo step";
    raw->Clear();
    EXPECT_EQ(raw->GetValue(), "");
    EXPECT_EQ(raw->GetLastPosition(), 0);
    // set_bytes keeps the embedded NUL, so seven bytes go in, the same seven come back, and the
    // last position is 7.
    const std::string nul("[\"a\0b\"]", 7);
    raw->set_bytes(nul);
    EXPECT_EQ(raw->bytes(), nul);
    EXPECT_EQ(raw->GetLastPosition(), 7);
    // Parse reads the text whole: the reader stops at the NUL, and the caret goes there.
    wxString shown;
    wxTEST_DIALOG(win->parsecontent(nullptr), ExpectMessage(&shown));
    EXPECT_TRUE(shown.EndsWith(", Line 1, column 4")) << shown;
    EXPECT_EQ(raw->GetInsertionPoint(), 3);
}
