/*
 * Tests for three modal prompts: `ask` shown through `mkm2`, `nullprompt` shown through `bchoice`,
 * and `which_type` shown through `choice_d`. Each call runs under `wxTEST_DIALOG`. The
 * `wxExpectModal` given there may type text or focus a row, closes the dialog with a given code,
 * and can fill a `PromptSeen` or `ChooserSeen` with what the dialog showed. The checks cover where
 * the message appears (title, label, accessible names) and which field or row has focus. They also
 * check that the answer comes from the field text or the focused row whatever code closed the
 * dialog.
 */
#include <optional>

#include <gtest/gtest.h>

#include "dialog_expect.h"
#include "window_fixture.h"

using dialog_expect::ChooserSeen;
using dialog_expect::PromptSeen;

namespace {

// The ways a dialog can end: OK, Cancel or Escape, the close box (which the toolkit
// turns into the escape code) and, for the choosers, activating a row.
const int kCloseCodes[] = {wxID_OK, wxID_CANCEL, 1};

// The fixture adds nothing; the tests use the window that `WindowTest` opens.
class Prompts : public WindowTest {};

TEST_F(Prompts, AskShowsTheMessageEverywhereAndFocusesTheField) {
    open();
    PromptSeen seen;
    wxString answer;
    // With `std::nullopt` nothing is typed, so the answer is the default text "abc" that the field
    // started with.
    wxTEST_DIALOG(answer = win->ask("Please enter the new key.", "abc"),
                  wxExpectModal<mkm2>(std::nullopt, wxID_OK, &seen));
    EXPECT_EQ(answer, "abc");
    EXPECT_EQ(seen.title, "Please enter the new key.");
    EXPECT_EQ(seen.caption, "Please enter the new key.");
    EXPECT_EQ(seen.name, "Please enter the new key.");
    EXPECT_EQ(seen.field_name, "Please enter the new key.");
    EXPECT_EQ(seen.value, "abc");
    EXPECT_TRUE(seen.field_focused);
}

TEST_F(Prompts, AskAnswersWithTheFieldWhateverClosedIt) {
    open();
    struct Case {
        std::optional<wxString> typed;
        const char* answer;
    } cases[] = {{std::nullopt, "abc"}, {wxString(""), ""}, {wxString("x y"), "x y"},
                 {wxString::FromUTF8("é€😀"), "é€😀"}};
    // Each typed text is tried with each close code, 4 × 3 = 12 runs. Cancel and the escape code
    // give back the field text just as OK does.
    for (const Case& c : cases) {
        for (int code : kCloseCodes) {
            wxString answer;
            wxTEST_DIALOG(answer = win->ask("Q", "abc"), wxExpectModal<mkm2>(c.typed, code));
            EXPECT_EQ(answer, wxString::FromUTF8(c.answer)) << "close code " << code;
        }
    }
    wxString answer;
    // Without a default the field starts empty, so an untouched Cancel answers "".
    wxTEST_DIALOG(answer = win->ask("Q"), wxExpectModal<mkm2>(std::nullopt, wxID_CANCEL));
    EXPECT_EQ(answer, "");
}

TEST_F(Prompts, NullpromptLabelsTheKeyAndStartsOnTheValue) {
    struct Case {
        qv::Value key, value;
        const char* shown;
        long row;
    } cases[] = {
        {qv::Value::integer(0), qv::Value::boolean(false), "Item 1", 1},
        {qv::Value::integer(41), qv::Value::boolean(true), "Item 42", 0},
        {qv::Value::string("7"), qv::Value::null(), "7", 2},
        {qv::Value::string("b"), qv::Value::boolean(true), "b", 0},
    };
    for (const Case& c : cases) {
        ChooserSeen seen;
        qv::Value answer;
        wxTEST_DIALOG(answer = nullprompt(c.key, c.value),
                      wxExpectModal<bchoice>(std::nullopt, wxID_CANCEL, &seen));
        const wxString key = c.shown;
        EXPECT_EQ(seen.title, "");
        EXPECT_EQ(seen.label, "Please select what to insert for " + key + ".");
        // The heading differs from the label only by a "~" before the key.
        EXPECT_EQ(seen.heading, "Please select what to insert for ~" + key + ".");
        EXPECT_EQ(seen.list_name, "Please select what to insert for " + key + ".");
        EXPECT_EQ(seen.focused, c.row) << c.shown;
        EXPECT_EQ(seen.selected, c.row) << c.shown;
        EXPECT_TRUE(seen.list_focused);
        EXPECT_EQ(seen.rows, (std::vector<wxString>{"True", "False", "Null"}));
        // Closed without moving: the value it was opened with.
        EXPECT_TRUE(answer.identical(c.value)) << c.shown;
    }
}

TEST_F(Prompts, NullpromptAnswersWithTheFocusedRowNotTheSelectedOne) {
    const qv::Value rows[] = {qv::Value::boolean(true), qv::Value::boolean(false), qv::Value::null()};
    // Here `row` is the row focused before closing: 3 rows × 3 close codes, each answered with
    // that row's value.
    for (long row = 0; row < 3; ++row) {
        for (int code : kCloseCodes) {
            ChooserSeen seen;
            qv::Value answer;
            // Opened on null: row 2 stays selected while the focus moves.
            wxTEST_DIALOG(answer = nullprompt(qv::Value::string("k"), qv::Value::null()),
                          wxExpectModal<bchoice>(row, code, &seen));
            EXPECT_TRUE(answer.identical(rows[row])) << "row " << row << " code " << code;
        }
    }
}

TEST_F(Prompts, NullpromptRefusesAValueItCannotShow) {
    // Only boolean or null values have a row, so an integer, the string "true" and an array are
    // each refused with `ModelError`.
    for (const qv::Value& value : {qv::Value::integer(1), qv::Value::string("true"), qv::Value::array()}) {
        EXPECT_THROW(nullprompt(qv::Value::string("k"), value), qv::ModelError);
    }
    // A boolean key is refused too, while the integer and string keys above are accepted.
    EXPECT_THROW(nullprompt(qv::Value::boolean(true), qv::Value::null()), qv::ModelError);
}

TEST_F(Prompts, WhichTypeGivesANewValueOfTheFocusedKind) {
    ChooserSeen seen;
    qv::Value first;
    // Closed without moving, the answer is the first row, Boolean True.
    wxTEST_DIALOG(first = which_type(), wxExpectModal<choice_d>(std::nullopt, wxID_CANCEL, &seen));
    EXPECT_TRUE(first.identical(qv::Value::boolean(true)));
    EXPECT_EQ(seen.label, "Please select what to insert.");
    EXPECT_EQ(seen.heading, "Please select what to insert.");
    EXPECT_EQ(seen.list_name, "Please select what to insert.");
    EXPECT_EQ(seen.focused, 0);
    EXPECT_EQ(seen.selected, 0);
    EXPECT_TRUE(seen.list_focused);
    EXPECT_EQ(seen.rows, (std::vector<wxString>{"Boolean True", "Boolean False", "String", "Array",
                                                "Object", "Intiger", "Floating Point"}));

    // The values are listed in row order, each the empty or zero value of its kind.
    const qv::Value kinds[] = {qv::Value::boolean(true), qv::Value::boolean(false), qv::Value::string(""),
                               qv::Value::array(),       qv::Value::object(),       qv::Value::integer(0),
                               qv::Value::floating(0.0)};
    for (long row = 0; row < 7; ++row) {
        for (int code : kCloseCodes) {
            qv::Value answer;
            wxTEST_DIALOG(answer = which_type(), wxExpectModal<choice_d>(row, code));
            EXPECT_TRUE(answer.identical(kinds[row])) << "row " << row << " code " << code;
        }
    }

    // Row 3 is Array; two answers from the same row are separate values, so adding to `a` leaves
    // `b` empty.
    qv::Value a, b;
    wxTEST_DIALOG(a = which_type(), wxExpectModal<choice_d>(3L));
    wxTEST_DIALOG(b = which_type(), wxExpectModal<choice_d>(3L));
    a.as_array().push_back(qv::Value::integer(1));
    EXPECT_EQ(b.size(), 0u);
}

}  // namespace
