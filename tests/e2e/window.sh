#!/usr/bin/env bash
# The editor shows its window and ends with status 0 by the close box and by "Exit!".
. "$(dirname "$0")/lib.sh"

start_editor
"$XCLOSE" "$WID"
wait_exit
[ "$RC" = 0 ] || fail "close box: exit status $RC"

# Tab from the tree through the buttons to "Exit!", then press it.
start_editor
keys Tab Tab Tab Tab space
wait_exit
[ "$RC" = 0 ] || fail "Exit!: exit status $RC"
echo ok
