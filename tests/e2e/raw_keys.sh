#!/usr/bin/env bash
# Real key presses in the raw text: the plain editing keys edit, the styled control's
# own extra commands do nothing, Tab and Shift+Tab move the focus between the text and
# "Parse", and the window's accelerators work with the focus in the text. Each step is
# checked through Parse and the file that Ctrl+S writes.
. "$(dirname "$0")/lib.sh"

# Ctrl+S, and Return once "File Saved!" shows, so that no key goes on before it.
save() {
  keys ctrl+s
  wait_window "Great!" >/dev/null
  keys Return
}
# parse_and_save WHAT: Tab to "Parse", space presses it (the tree shows), Ctrl+S.
parse_and_save() {
  keys Tab space
  [ -z "$(xdotool search --onlyvisible --name '^Information\.$' 2>/dev/null)" ] || fail "$1: the parse failed"
  save
}

printf '[1]' >"$WORK/doc.json"
start_editor -f doc.json
# The start ends on the raw screen, the focus in the text.
keys ctrl+a
xdotool type --delay 40 '{"a":"XY","b":[1,2]}'
sleep 0.3
# Lower-case all, duplicate, cut, transpose, copy and delete the line, zoom: none of
# them is a key of a plain text control, so the text stays as typed.
keys ctrl+Home ctrl+a ctrl+u End ctrl+d ctrl+l ctrl+t ctrl+shift+t ctrl+shift+l ctrl+KP_Add
parse_and_save "extra commands"
expect_saved '{"a":"XY","b":[1,2]}' "the extra commands changed the raw text, or Tab did not reach Parse"

# Editing: select with Shift and the arrows, type over it, cut and paste the whole.
keys alt+2
keys ctrl+a
xdotool type --delay 40 '[10,20]'
sleep 0.3
keys Home Right shift+Right shift+Right
xdotool type --delay 40 '7'
keys ctrl+End shift+Home ctrl+x
keys ctrl+v
parse_and_save "editing keys"
expect_saved '[7,20]' "arrows, Home, End, Shift, Ctrl+X and Ctrl+V"

# Shift+Tab from "Parse" comes back to the text, where Backspace and typing edit.
keys alt+2
keys ctrl+End Tab shift+Tab BackSpace
xdotool type --delay 40 ',3]'
sleep 0.3
parse_and_save "Shift+Tab"
expect_saved '[7,20,3]' "Shift+Tab back into the text"

# The accelerators with the focus in the raw text.
keys alt+2
rm -f "$WORK/doc.json"
save
expect_saved '[7,20,3]' "Ctrl+S from the raw text"
keys alt+2
keys ctrl+f
wait_window 'What would you like to search for\?' >/dev/null
keys Escape
keys alt+2
keys ctrl+o
wait_window "Please choose the JSON file to open." >/dev/null
keys Escape
# Alt+3 then Up raises the indentation, which the settings file records.
keys alt+2
keys alt+3
keys Up
grep -q '"indent": 3' "$WORK/.config/Orvanel/Quorvix Settings.dat" || fail "Alt+3 from the raw text"
# Alt+1 shows the tree: Down and Delete remove the first element.
keys alt+2
keys alt+1
keys Down Delete
save
expect_saved '[20,3]' "Alt+1 from the raw text"
import -window root "$ARTIFACTS/raw_keys.png" 2>/dev/null || true
"$XCLOSE" "$WID"
wait_exit >/dev/null
echo ok
