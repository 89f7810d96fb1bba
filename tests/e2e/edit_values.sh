#!/usr/bin/env bash
# Real key presses in the value dialogs: the text prompt takes typed text at once and
# answers with its field however it closes (OK, Escape, the close box); the chooser
# answers with the row the arrow keys moved to; "Change root node." and Enter on the
# hidden root change an empty root's kind. Each step is checked in the file that
# Ctrl+S writes.
. "$(dirname "$0")/lib.sh"

PROMPT="Please enter the new value for this item."

printf '{"n": 5, "s": "abc", "b": true}' >"$WORK/doc.json"
start_editor -f doc.json
keys alt+1
# Down to n, Right opens it, Down to its value item; Enter opens the prompt, whose
# field holds the whole value selected, so typing replaces it.
keys Down Right Down Return
wait_window "$PROMPT" >/dev/null
xdotool type --delay 60 "42"
sleep 0.3
import -window root "$ARTIFACTS/edit_values-prompt.png" 2>/dev/null || true
keys Return
save
expect_saved '{"n":42,"s":"abc","b":true}' "typed 42 and OK"

# Escape answers with the field too.
keys Down Right Down Return
wait_window "$PROMPT" >/dev/null
xdotool type --delay 60 "zzz"
keys Escape
save
expect_saved '{"n":42,"s":"zzz","b":true}' "typed zzz and Escape"

# And so does the close box.
keys Return
dialog=$(wait_window "$PROMPT")
xdotool type --delay 60 "www"
sleep 0.3
"$XCLOSE" "$dialog"
sleep 0.3
save
expect_saved '{"n":42,"s":"www","b":true}' "typed www and closed the prompt"

# The chooser opens on True; Down moves to False and Enter takes it.
keys Down Right Down Return
keys Down Return
save
expect_saved '{"n":42,"s":"www","b":false}' "chose False"
"$XCLOSE" "$WID"
wait_exit >/dev/null

# "Change root node." on the empty array: Tab from the tree to "Insert item.", Tab
# to the button, space presses it.
printf '[]' >"$WORK/doc.json"
start_editor -f doc.json
keys alt+1
keys Tab Tab space
wait_window "Information." >/dev/null
import -window root "$ARTIFACTS/edit_values-rootnode.png" 2>/dev/null || true
keys Return
save
expect_saved '{}' "Change root node. on []"

# Enter on the hidden root of the empty object opens the popup at the pointer; the
# second item makes it an array.
"$XCLOSE" "$WID"
wait_exit >/dev/null
start_editor -f doc.json
keys alt+1
keys Return
keys Down Down Return
wait_window "Done!" >/dev/null
keys Return
save
expect_saved '[]' "Change to array. from the popup"

# Escape closes the popup without a choice: the keyboard is the window's again (Ctrl+S
# reaches it) and the empty array stays an array.
keys Return
keys Escape
keys ctrl+s
wait_window "Great!" >/dev/null
keys Return
expect_saved '[]' "Escape on the root-type popup"
"$XCLOSE" "$WID"
wait_exit >/dev/null
echo ok
