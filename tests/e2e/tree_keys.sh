#!/usr/bin/env bash
# Real key presses in the tree: Ctrl+Up moves an element, Delete removes one, Right
# arrow then Tab to "Insert item." inserts inside the focused member, and Ctrl+F
# finds an item. Each step is checked in the file that Ctrl+S writes.
. "$(dirname "$0")/lib.sh"


printf '[1, 2, 3]' >"$WORK/doc.json"
start_editor -f doc.json
keys alt+1
# The first Down puts the cursor on the first item, the second on the item 2.
keys Down Down
keys ctrl+Up
save
expect_saved '[2,1,3]' "Ctrl+Up on 2"
keys Delete
save
expect_saved '[2,3]' "Delete on the second item"
import -window root "$ARTIFACTS/tree_keys.png" 2>/dev/null || true
"$XCLOSE" "$WID"
wait_exit >/dev/null

# Right arrow marks the member, Tab goes to "Insert item.", space presses it; the
# kind chooser opens with "Boolean True" focused and Return takes it.
printf '{"m": [1], "n": 2}' >"$WORK/doc.json"
start_editor -f doc.json
keys alt+1
keys Down Right Tab space
keys Return
save
expect_saved '{"m":[true,1],"n":2}' "insert inside m"
"$XCLOSE" "$WID"
wait_exit >/dev/null

# Ctrl+F, typing and Enter: the matching item in a collapsed branch is selected,
# so Delete then removes it.
printf '{"a": {"b": [10, "needle", 30]}, "c": 1}' >"$WORK/doc.json"
start_editor -f doc.json
keys alt+1
keys Down
keys ctrl+f
xdotool type --delay 60 NEEDLE
keys Return
import -window root "$ARTIFACTS/find.png" 2>/dev/null || true
keys Delete
save
expect_saved '{"a":{"b":[10,30]},"c":1}' "Find, then Delete on the found item"
"$XCLOSE" "$WID"
wait_exit >/dev/null

# A fresh tree's current item is its hidden root, which '-', '*' and their keypad
# keys would collapse: after the start, a Parse, an Open and an insert at the root
# they change nothing, the editor reports no toolkit assertion and goes on.
collapse_keys() {
  keys minus asterisk KP_Subtract KP_Multiply
  kill -0 "$PID" 2>/dev/null || fail "$1: the editor ended"
  ! grep -q "toolkit assertion" "$WORK/stderr" || fail "$1: $(grep "toolkit assertion" "$WORK/stderr")"
}
printf '{"a": [1, 2]}' >"$WORK/doc.json"
printf '[[3], 4]' >"$WORK/other.json"
start_editor -f doc.json
keys alt+1
collapse_keys "after the start"
# Parse: Tab from the raw text to "Parse", space presses it.
keys alt+2
keys Tab space
collapse_keys "after Parse"
save
expect_saved '{"a":[1,2]}' "'-' and '*' after the start and Parse"
keys ctrl+o
wait_window "Please choose the JSON file to open." >/dev/null
keys ctrl+l
xdotool type --delay 30 "$WORK/other.json"
sleep 0.5
keys Return
# The first Return may only take the location's completion.
[ -n "$(xdotool search --onlyvisible --name '^Please choose the JSON file to open\.$' 2>/dev/null)" ] && keys Return
collapse_keys "after Open"
# "Insert item." with nothing selected inserts at the root: the kind chooser opens
# with "Boolean True" focused and Return takes it.
keys Tab space
keys Return
collapse_keys "after an insert at the root"
import -window root "$ARTIFACTS/tree_keys-fresh.png" 2>/dev/null || true
keys ctrl+s Return
[ "$(cat "$WORK/other.json")" = '[true,[3],4]' ] || fail "'-' and '*' after Open and the insert: saved $(cat "$WORK/other.json")"
"$XCLOSE" "$WID"
wait_exit >/dev/null
echo ok
