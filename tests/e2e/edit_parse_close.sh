#!/usr/bin/env bash
# The whole road of one session with real key presses: start on a file, go to the
# tree, change a value through the prompt, save and compare the file's bytes; then
# type broken JSON on the raw screen, press Parse, see the message box, and find the
# document unchanged; close by the close box with exit status 0.
. "$(dirname "$0")/lib.sh"

# no_window NAME: fails when a window titled NAME is still shown.
no_window() {
  sleep 0.3
  [ -z "$(xdotool search --onlyvisible --name "^${1//./\\.}\$" 2>/dev/null)" ] || fail "\"$1\" is still shown: $2"
}
save() {
  keys ctrl+s
  wait_window "Great!" >/dev/null
  keys Return
  no_window "Great!" "after saving"
}
# expect_bytes TEXT WHAT: the saved file holds exactly TEXT (printf escapes allowed).
expect_bytes() {
  printf "$1" >"$WORK/expected"
  cmp -s "$WORK/expected" "$WORK/doc.json" || fail "$2: saved $(cat "$WORK/doc.json")"
}

# Indented, with text beyond ASCII and a nested array: the saved form is compact.
printf '{\n  "name": "caf\xc3\xa9 \xe2\x98\x83",\n  "list": [1, {"x": 2.5}],\n  "n": 7\n}\n' >"$WORK/doc.json"
start_editor -f doc.json
# A start file opens on the raw screen; Alt+1 shows the tree.
keys alt+1
# Down three times reaches n, Right opens it, Down goes to its value item 7.
keys Down Down Down Right Down
keys Return
wait_window "Please enter the new value for this item." >/dev/null
# The field holds the whole value selected, so typing replaces it.
xdotool type --delay 60 -- "-12"
sleep 0.3
keys Return
no_window "Please enter the new value for this item." "after Enter in the prompt"
save
expect_bytes '{"name":"caf\xc3\xa9 \xe2\x98\x83","list":[1,{"x":2.5}],"n":-12}' "value changed to -12"

# Raw screen: replace the text with broken JSON, Tab to "Parse", space presses it.
keys alt+2
keys ctrl+a
xdotool type --delay 60 '[1, 2 3]'
sleep 0.3
keys Tab space
box=$(wait_window "Information.")
import -window root "$ARTIFACTS/edit_parse_close-message.png" 2>/dev/null || true
keys Return
no_window "Information." "the message box did not close with Return"

# The failed parse changed nothing: the next save writes the same bytes.
rm -f "$WORK/doc.json"
save
expect_bytes '{"name":"caf\xc3\xa9 \xe2\x98\x83","list":[1,{"x":2.5}],"n":-12}' "after the failed parse"

"$XCLOSE" "$WID"
wait_exit
[ "$RC" = 0 ] || fail "close box: exit status $RC"
echo ok
