// The raw screen's text control set up as a plain text control, its text as UTF-8 bytes.
#include "app/rawtext.h"

#include <algorithm>
#include <climits>

#include <wx/settings.h>

#include "app/model/utf8.h"
#include "app/wxtext.h"

namespace {

struct Key {
    int key;
    int modifiers;
    int command;
};

// The keys of a plain multi-line text control, and nothing else: the styled control's
// own extras (line duplicate, cut, transpose and delete, case changes, zoom, paragraph
// and word-part moves, rectangular selection, Tab indenting) are not in its key map, so
// those keys do nothing here or reach the window's accelerators. Tab and Enter are
// handled before the key map.
constexpr Key kPlainKeys[] = {
    {wxSTC_KEY_LEFT, wxSTC_KEYMOD_NORM, wxSTC_CMD_CHARLEFT},
    {wxSTC_KEY_LEFT, wxSTC_KEYMOD_SHIFT, wxSTC_CMD_CHARLEFTEXTEND},
    {wxSTC_KEY_RIGHT, wxSTC_KEYMOD_NORM, wxSTC_CMD_CHARRIGHT},
    {wxSTC_KEY_RIGHT, wxSTC_KEYMOD_SHIFT, wxSTC_CMD_CHARRIGHTEXTEND},
    {wxSTC_KEY_LEFT, wxSTC_KEYMOD_CTRL, wxSTC_CMD_WORDLEFT},
    {wxSTC_KEY_LEFT, wxSTC_KEYMOD_CTRL | wxSTC_KEYMOD_SHIFT, wxSTC_CMD_WORDLEFTEXTEND},
    {wxSTC_KEY_RIGHT, wxSTC_KEYMOD_CTRL, wxSTC_CMD_WORDRIGHT},
    {wxSTC_KEY_RIGHT, wxSTC_KEYMOD_CTRL | wxSTC_KEYMOD_SHIFT, wxSTC_CMD_WORDRIGHTEXTEND},
    {wxSTC_KEY_UP, wxSTC_KEYMOD_NORM, wxSTC_CMD_LINEUP},
    {wxSTC_KEY_UP, wxSTC_KEYMOD_SHIFT, wxSTC_CMD_LINEUPEXTEND},
    {wxSTC_KEY_DOWN, wxSTC_KEYMOD_NORM, wxSTC_CMD_LINEDOWN},
    {wxSTC_KEY_DOWN, wxSTC_KEYMOD_SHIFT, wxSTC_CMD_LINEDOWNEXTEND},
    {wxSTC_KEY_HOME, wxSTC_KEYMOD_NORM, wxSTC_CMD_HOME},
    {wxSTC_KEY_HOME, wxSTC_KEYMOD_SHIFT, wxSTC_CMD_HOMEEXTEND},
    {wxSTC_KEY_END, wxSTC_KEYMOD_NORM, wxSTC_CMD_LINEEND},
    {wxSTC_KEY_END, wxSTC_KEYMOD_SHIFT, wxSTC_CMD_LINEENDEXTEND},
    {wxSTC_KEY_HOME, wxSTC_KEYMOD_CTRL, wxSTC_CMD_DOCUMENTSTART},
    {wxSTC_KEY_HOME, wxSTC_KEYMOD_CTRL | wxSTC_KEYMOD_SHIFT, wxSTC_CMD_DOCUMENTSTARTEXTEND},
    {wxSTC_KEY_END, wxSTC_KEYMOD_CTRL, wxSTC_CMD_DOCUMENTEND},
    {wxSTC_KEY_END, wxSTC_KEYMOD_CTRL | wxSTC_KEYMOD_SHIFT, wxSTC_CMD_DOCUMENTENDEXTEND},
    {wxSTC_KEY_PRIOR, wxSTC_KEYMOD_NORM, wxSTC_CMD_PAGEUP},
    {wxSTC_KEY_PRIOR, wxSTC_KEYMOD_SHIFT, wxSTC_CMD_PAGEUPEXTEND},
    {wxSTC_KEY_NEXT, wxSTC_KEYMOD_NORM, wxSTC_CMD_PAGEDOWN},
    {wxSTC_KEY_NEXT, wxSTC_KEYMOD_SHIFT, wxSTC_CMD_PAGEDOWNEXTEND},
    {wxSTC_KEY_BACK, wxSTC_KEYMOD_NORM, wxSTC_CMD_DELETEBACK},
    {wxSTC_KEY_BACK, wxSTC_KEYMOD_SHIFT, wxSTC_CMD_DELETEBACK},
    {wxSTC_KEY_BACK, wxSTC_KEYMOD_CTRL, wxSTC_CMD_DELWORDLEFT},
    {wxSTC_KEY_DELETE, wxSTC_KEYMOD_NORM, wxSTC_CMD_CLEAR},
    {wxSTC_KEY_DELETE, wxSTC_KEYMOD_CTRL, wxSTC_CMD_DELWORDRIGHT},
    {wxSTC_KEY_DELETE, wxSTC_KEYMOD_SHIFT, wxSTC_CMD_CUT},
    {wxSTC_KEY_INSERT, wxSTC_KEYMOD_NORM, wxSTC_CMD_EDITTOGGLEOVERTYPE},
    {wxSTC_KEY_INSERT, wxSTC_KEYMOD_SHIFT, wxSTC_CMD_PASTE},
    {wxSTC_KEY_INSERT, wxSTC_KEYMOD_CTRL, wxSTC_CMD_COPY},
    {'A', wxSTC_KEYMOD_CTRL, wxSTC_CMD_SELECTALL},
    {'C', wxSTC_KEYMOD_CTRL, wxSTC_CMD_COPY},
    {'X', wxSTC_KEYMOD_CTRL, wxSTC_CMD_CUT},
    {'V', wxSTC_KEYMOD_CTRL, wxSTC_CMD_PASTE},
    {'Z', wxSTC_KEYMOD_CTRL, wxSTC_CMD_UNDO},
    {'Y', wxSTC_KEYMOD_CTRL, wxSTC_CMD_REDO},
};

}  // namespace

RawText::RawText(wxWindow* parent, wxWindowID id, const wxSize& size)
    : wxStyledTextCtrl(parent, id, wxDefaultPosition, size) {
    SetCodePage(wxSTC_CP_UTF8);
    // Plain text: one style in the system's font, the system's selection colours, no
    // lexer colouring, no margins (line numbers, symbols, folding), no wrapping, and a
    // horizontal scroll bar that follows the longest line shown.
    SetLexer(wxSTC_LEX_NULL);
    StyleSetFont(wxSTC_STYLE_DEFAULT, wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    StyleClearAll();
    SetSelForeground(true, wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT));
    SetSelBackground(true, wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT));
    for (int margin = 0; margin <= wxSTC_MAX_MARGIN; ++margin) SetMarginWidth(margin, 0);
    SetWrapMode(wxSTC_WRAP_NONE);
    SetUseHorizontalScrollBar(true);
    SetScrollWidth(1);
    SetScrollWidthTracking(true);
    // Every repaint of a line walks the whole line, a tenth of a second for a minified
    // document of 10 MB; a blinking caret would repaint twice a second for as long as
    // the window is open, so the caret stays on.
    SetCaretPeriod(0);
    // Enter types a LF, as the raw text's line breaks are; pasted text is kept as it is.
    SetEOLMode(wxSTC_EOL_LF);
    SetPasteConvertEndings(false);

    CmdKeyClearAll();
    for (const Key& k : kPlainKeys) CmdKeyAssign(k.key, k.modifiers, k.command);
    Bind(wxEVT_KEY_DOWN, &RawText::on_key_down, this);
    // Ahead of the styled control's own character handler (a binding is asked before
    // the class's event table).
    Bind(wxEVT_CHAR, &RawText::on_char, this);
    // Ctrl with the wheel scrolls as the wheel alone does, rather than zooming.
    Bind(wxEVT_MOUSEWHEEL, [](wxMouseEvent& event) {
        event.SetControlDown(false);
        event.Skip();
    });
}

void RawText::on_key_down(wxKeyEvent& event) {
    // Tab and Shift+Tab move the focus, as in a plain text control; the styled control
    // would type a tab.
    if (event.GetKeyCode() == WXK_TAB && (event.GetModifiers() & ~wxMOD_SHIFT) == 0) {
        Navigate(event.ShiftDown() ? wxNavigationKeyEvent::IsBackward : wxNavigationKeyEvent::IsForward);
        return;
    }
    // Enter types a line break whatever modifiers are held, as in a plain text
    // control. Not through the key map, which sees Ctrl+Enter as Ctrl+M.
    if (event.GetKeyCode() == WXK_RETURN || event.GetKeyCode() == WXK_NUMPAD_ENTER) {
        NewLine();
        return;
    }
    event.Skip();
}

void RawText::on_char(wxKeyEvent& event) {
    // A character reaches this handler when no command of the key map took its key.
    // The styled control would type it also when it is a control character (Escape,
    // Delete with a modifier the key map lacks, Ctrl+Alt with a letter) and whenever
    // Ctrl and Alt are held together, which it takes for AltGr; this toolkit reports
    // AltGr as neither, and a plain text control types none of these.
    const int code = event.GetUnicodeKey() != WXK_NONE ? static_cast<int>(event.GetUnicodeKey()) : event.GetKeyCode();
    const bool control_character = (code >= 0 && code < 0x20) || (code >= 0x7f && code < 0xa0);
    if (control_character || (event.ControlDown() && event.AltDown())) return;
    event.Skip();
}

std::string_view RawText::bytes() const {
    const int length = GetTextLength();
    if (length <= 0) return {};
    return std::string_view(GetCharacterPointer(), static_cast<std::size_t>(length));
}

void RawText::set_bytes(std::string_view text) {
    // No change notices while the text is replaced: each would carry a copy of the
    // whole text, converted for the toolkit, and nothing here reads them. Without an
    // undo record the former text is not kept a second time in memory either.
    const int notices = GetModEventMask();
    SetModEventMask(0);
    SetUndoCollection(false);
    ClearAll();
    // The control takes a length of int at a time. A text given in one part makes its
    // own room; asking for the room first made giving 20 MB a quarter slower.
    if (text.size() > INT_MAX / 2) Allocate(static_cast<int>(std::min<std::size_t>(text.size() + 1, INT_MAX)));
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t part = std::min<std::size_t>(text.size() - at, INT_MAX / 2);
        AppendTextRaw(text.data() + at, static_cast<int>(part));
        at += part;
    }
    EmptyUndoBuffer();
    SetUndoCollection(true);
    SetModEventMask(notices);
    // The caret and the view at the start. Not by scrolling to the caret, which lays
    // the first line out at once, and a hidden control would do that for nothing.
    SetEmptySelection(0);
    SetFirstVisibleLine(0);
    SetXOffset(0);
}

void RawText::show_bytes(std::string_view bytes) {
    if (qv::first_bad_utf8(bytes) == std::string_view::npos) {
        set_bytes(bytes);
    } else {
        set_bytes(qv::replace_bad_utf8(bytes));
    }
}

void RawText::Clear() { set_bytes({}); }

void RawText::SetInsertionPoint(long pos) { GotoPos(static_cast<int>(pos < 0 ? GetLastPosition() : pos)); }

void RawText::SetSelection(long from, long to) {
    if (from == -1 && to == -1) {
        SelectAll();
        return;
    }
    // The caret at the start, the anchor at the end; the view shows the selection,
    // its start first where it is wider than the view.
    SetAnchor(static_cast<int>(to));
    SetCurrentPos(static_cast<int>(from));
    ScrollRange(static_cast<int>(to), static_cast<int>(from));
}

wxString RawText::GetRange(long from, long to) const {
    const std::string_view text = bytes();
    const std::size_t a = std::min<std::size_t>(from < 0 ? 0 : static_cast<std::size_t>(from), text.size());
    const std::size_t b = std::min<std::size_t>(to < 0 ? text.size() : static_cast<std::size_t>(to), text.size());
    return a < b ? to_wx(std::string(text.substr(a, b - a))) : wxString();
}

void RawText::DoSetValue(const wxString& value, int flags) {
    if (flags & SetValue_SelectionOnly) {
        wxStyledTextCtrl::DoSetValue(value, flags);
        return;
    }
    const std::string text = from_wx(value);
    set_bytes(text);
}

wxString RawText::DoGetValue() const {
    return to_wx(std::string(bytes()));
}
