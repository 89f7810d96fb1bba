#!/usr/bin/env bash
# A pipe and an endless device on the command line: the start says it cannot open
# them instead of waiting, the window comes up on the name, and Save puts nothing in
# the pipe's place. A start file that does not parse is saved over only through the
# save dialog.
. "$(dirname "$0")/lib.sh"

# point_at ID: puts the pointer on the window, so that it gets the keys.
point_at() {
  eval "$(xdotool getwindowgeometry --shell "$1")"
  local px=$((X + 10)) py=$((Y + 10))
  [ "$px" -lt 1 ] && px=1
  [ "$py" -lt 1 ] && py=1
  xdotool mousemove "$px" "$py"
  sleep 0.2
}
# dismiss NAME WHAT: closes the window titled NAME with Return.
dismiss() {
  local id
  id=$(wait_window "$1")
  point_at "$id"
  keys Return
  sleep 0.3
  [ -z "$(xdotool search --onlyvisible --name "^${1//./\\.}\$" 2>/dev/null)" ] || fail "\"$1\" is still shown: $2"
}
# start_on ARGS...: starts the editor, closes the start's message box and waits for
# the main window (sets PID and WID).
start_on() {
  (cd "$WORK" && HOME="$WORK" exec "$QUORVIX" "$@" >"$WORK/stdout" 2>"$WORK/stderr") &
  PID=$!
  dismiss "Information." "the start's message for $*"
  WID=$(wait_window "$TITLE")
  point_at "$WID"
}
close_editor() {
  "$XCLOSE" "$WID"
  wait_exit
  [ "$RC" = 0 ] || fail "$1: exit status $RC"
}

mkfifo "$WORK/pipe.json"
start_on -f pipe.json
keys ctrl+s
sleep 0.5
[ -z "$(xdotool search --onlyvisible --name '^Great!$' 2>/dev/null)" ] || fail "Save onto the pipe said it saved"
[ -p "$WORK/pipe.json" ] || fail "the pipe was replaced"
grep -q "not a regular file" "$WORK/stderr" || fail "no description of the failed save: $(cat "$WORK/stderr")"
[ -z "$(find "$WORK" -name '.quorvix-save-*')" ] || fail "a temporary file was left"
close_editor "pipe"

# /dev/zero never ends; the start must not try to read it.
start_on -f /dev/zero
close_editor "/dev/zero"

# A number beyond a double: the parse's message, then Save asks where to save.
printf '1e400' >"$WORK/doc.json"
(cd "$WORK" && HOME="$WORK" exec "$QUORVIX" -f doc.json >"$WORK/stdout" 2>"$WORK/stderr") &
PID=$!
dismiss "Information." "the parse's message"
WID=$(wait_window "$TITLE")
point_at "$WID"
keys ctrl+s
dialog=$(wait_window "Where would you like to save the file?")
import -window root "$ARTIFACTS/pipes_devices-save-dialog.png" 2>/dev/null || true
point_at "$dialog"
keys Escape
sleep 0.3
[ "$(cat "$WORK/doc.json")" = "1e400" ] || fail "the unparsable start file was changed: $(cat "$WORK/doc.json")"
close_editor "unparsable start file"
echo ok
