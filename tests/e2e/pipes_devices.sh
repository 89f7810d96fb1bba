#!/usr/bin/env bash
# Pipes, devices, folders and files too large on the command line. A pipe with a
# writer is read to its end; a named pipe that nothing writes to, an endless device, a
# folder and a file larger than the raw text holds are refused at once with the
# start's message, the window comes up on the name, and Save asks where to save
# instead of putting anything in their place. A start file that does not parse is
# saved over only through the save dialog.
. "$(dirname "$0")/lib.sh"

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
# no_message WHAT: no message box is shown (the start read and parsed its text).
no_message() {
  # The start's parse runs while the window is first shown; its message follows.
  sleep 1.5
  [ -z "$(xdotool search --onlyvisible --name '^Information\.$' 2>/dev/null)" ] ||
    fail "$1: a message was shown; stderr: $(cat "$WORK/stderr")"
}
# peak_kb: the most memory the editor has taken so far, in kB.
peak_kb() { awk '/^VmHWM/ {print $2}' "/proc/$PID/status"; }
# save_asks WHAT: Ctrl+S shows the save dialog; Escape closes it with nothing saved.
save_asks() {
  keys ctrl+s
  local dialog
  dialog=$(find_window "Where would you like to save the file\\?")
  [ -n "$dialog" ] || fail "$1: Save did not ask where to save; stderr: $(cat "$WORK/stderr")"
  point_at "$dialog"
  keys Escape
  sleep 0.3
  point_at "$WID"
  [ -z "$(xdotool search --onlyvisible --name '^Great!$' 2>/dev/null)" ] || fail "$1: Save said it saved"
}

# A document larger than a pipe holds at once, so that the writer is still writing
# while the editor reads; any part of it short of the whole fails to parse.
doc=$(seq -s , 0 30000)
doc="[$doc]"

# A process substitution, and standard input fed by a pipe: read to the end, parsed,
# no message; the pipe takes no save, so Save asks where to save.
(cd "$WORK" && HOME="$WORK" exec "$QUORVIX" -f <(printf '%s' "$doc") >"$WORK/stdout" 2>"$WORK/stderr") &
PID=$!
WID=$(wait_window "$TITLE")
no_message "a process substitution"
import -window root "$ARTIFACTS/pipes_devices-substitution.png" 2>/dev/null || true
save_asks "a process substitution"
close_editor "a process substitution"

(cd "$WORK" && HOME="$WORK" exec "$QUORVIX" -f /dev/stdin >"$WORK/stdout" 2>"$WORK/stderr") < <(printf '%s' "$doc") &
PID=$!
WID=$(wait_window "$TITLE")
no_message "/dev/stdin fed by a pipe"
save_asks "/dev/stdin fed by a pipe"
close_editor "/dev/stdin fed by a pipe"

# A named pipe that nothing writes to: the message at once, and Save asks.
mkfifo "$WORK/pipe.json"
start_on -f pipe.json
grep -q "nothing writes to the pipe" "$WORK/stderr" || fail "no description of the refused pipe: $(cat "$WORK/stderr")"
save_asks "a named pipe without a writer"
[ -p "$WORK/pipe.json" ] || fail "the pipe was replaced"
[ -z "$(find "$WORK" -name '.quorvix-save-*')" ] || fail "a temporary file was left"
close_editor "a named pipe without a writer"

# /dev/zero never ends; the start must not try to read it.
start_on -f /dev/zero
[ "$(peak_kb)" -lt 1048576 ] || fail "/dev/zero was read: the editor took $(peak_kb) kB"
save_asks "/dev/zero"
close_editor "/dev/zero"

# A folder.
mkdir "$WORK/folder.json"
start_on -f folder.json
save_asks "a folder"
close_editor "a folder"

# More than the raw text holds, sized and refused before a byte of it is read: a
# sparse file of 3 GB, kept whole.
truncate -s 3G "$WORK/huge.json"
start_on -f huge.json
[ "$(peak_kb)" -lt 1048576 ] || fail "the huge file was read: the editor took $(peak_kb) kB"
save_asks "a file larger than the raw text holds"
[ "$(stat -c %s "$WORK/huge.json")" = 3221225472 ] || fail "the huge file was changed"
close_editor "a file larger than the raw text holds"

# A number beyond a double: the parse's message, then Save asks where to save.
printf '1e400' >"$WORK/doc.json"
(cd "$WORK" && HOME="$WORK" exec "$QUORVIX" -f doc.json >"$WORK/stdout" 2>"$WORK/stderr") &
PID=$!
dismiss "Information." "the parse's message"
WID=$(wait_window "$TITLE")
point_at "$WID"
keys ctrl+s
dialog=$(wait_window "Where would you like to save the file\\?")
import -window root "$ARTIFACTS/pipes_devices-save-dialog.png" 2>/dev/null || true
point_at "$dialog"
keys Escape
sleep 0.3
[ "$(cat "$WORK/doc.json")" = "1e400" ] || fail "the unparsable start file was changed: $(cat "$WORK/doc.json")"
close_editor "unparsable start file"
echo ok
