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
echo ok
