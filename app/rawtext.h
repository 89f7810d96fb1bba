// The raw screen's text control: the toolkit's styled text control set up as a plain
// multi-line text control. A plain GTK text control lays a line out whole, which
// freezes the window for minutes on a minified document of a few megabytes; this one
// lays out only what it shows. It holds the text as UTF-8 and counts its positions in
// bytes (app/model/rawpos.h converts the editor's own positions to these).
#pragma once

#include <cstddef>
#include <string_view>

#include <wx/stc/stc.h>

class RawText : public wxStyledTextCtrl {
public:
    RawText(wxWindow* parent, wxWindowID id, const wxSize& size);

    // The most bytes of text the control holds: its buffers count in int, and one
    // byte more than this fails when the text is given.
    static constexpr std::size_t max_bytes = 2147483646;

    // The whole text as UTF-8 bytes, NUL bytes included; valid until the text changes.
    std::string_view bytes() const;

    // Replaces the whole text with the UTF-8 `text`, taken as bytes (NUL bytes
    // included). The caret goes to the start, and undo cannot bring back the text
    // that was there before.
    void set_bytes(std::string_view text);

    // Replaces the whole text with `bytes` read as UTF-8, as a file's content is
    // shown: every byte that is not part of well-formed UTF-8 shows as U+FFFD.
    void show_bytes(std::string_view bytes);

    // The text-control operations, with the meaning a plain text control gives them:
    // Clear empties the whole text (the styled control's own Clear deletes one
    // character), the insertion point is an empty selection scrolled into view, and a
    // selection made by a program leaves the insertion point at its start.
    void Clear() override;
    void SetInsertionPoint(long pos) override;
    void SetSelection(long from, long to) override;
    wxString GetRange(long from, long to) const override;

protected:
    void DoSetValue(const wxString& value, int flags) override;
    wxString DoGetValue() const override;

private:
    void on_key_down(wxKeyEvent& event);
    void on_char(wxKeyEvent& event);
};
