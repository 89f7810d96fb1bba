# Helpers for the end-to-end runs: start the real editor under the X display of the
# test run, find its window, press keys, keep a screenshot when something fails.
# Each script sources this with the editor's path as $1 and xclose's as $2.
set -u
QUORVIX=$(readlink -f "$1")
XCLOSE=$(readlink -f "$2")
ARTIFACTS=${ARTIFACTS:-$PWD/e2e-artifacts}
mkdir -p "$ARTIFACTS"
WORK=$(mktemp -d /tmp/quorvix-e2e-XXXXXX)
TITLE="Quorvix Version 1.0. By Orvanel."
PID=""
XVFB=""

cleanup() {
  [ -n "$PID" ] && kill "$PID" 2>/dev/null
  [ -n "$XVFB" ] && kill "$XVFB" 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  import -window root "$ARTIFACTS/$(basename "$0" .sh)-failure.png" 2>/dev/null || true
  exit 1
}

# own_display WxHxD: the rest of the script runs on an X display of its own of that
# size, for checks that depend on the display's size.
own_display() {
  Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp 3>"$WORK/display" >"$WORK/xvfb.log" 2>&1 &
  XVFB=$!
  for _ in $(seq 1 100); do [ -s "$WORK/display" ] && break; sleep 0.1; done
  [ -s "$WORK/display" ] || fail "no X display of $1: $(cat "$WORK/xvfb.log")"
  export DISPLAY=":$(head -n 1 "$WORK/display")"
}

# find_window NAME [PID]: prints the id of the visible window titled exactly NAME,
# or nothing after 30 s (a sanitizer build on a busy machine can take long to show a
# window), or at once when process PID has ended.
find_window() {
  local id=""
  for _ in $(seq 1 300); do
    id=$(xdotool search --onlyvisible --name "^${1//./\\.}\$" 2>/dev/null | head -n 1)
    [ -n "$id" ] && break
    [ -n "${2:-}" ] && ! kill -0 "$2" 2>/dev/null && break
    sleep 0.1
  done
  echo "$id"
}
# wait_window NAME: prints the id of the visible window titled exactly NAME.
wait_window() {
  local id
  id=$(find_window "$1")
  [ -n "$id" ] || fail "no window \"$1\""
  echo "$id"
}

# The document the editor was started on, saved with Ctrl+S and compared.
saved() { cat "$WORK/doc.json"; }
save() {
  keys ctrl+s
  # "File Saved!" is a message box; Return closes it.
  keys Return
}
expect_saved() {
  [ "$(saved)" = "$1" ] || fail "$2: saved $(saved), expected $1"
}

# start_editor ARGS...: runs the editor in $WORK, sets PID and WID. The command in
# RUN_AS, when set, starts it (as another user), with EDITOR_HOME as its home folder.
RUN_AS=()
EDITOR_HOME=""
start_editor() {
  for attempt in 1 2; do
    (cd "$WORK" && HOME="${EDITOR_HOME:-$WORK}" exec "${RUN_AS[@]}" "$QUORVIX" "$@" >"$WORK/stdout" 2>"$WORK/stderr") &
    PID=$!
    WID=$(find_window "$TITLE" "$PID")
    [ -n "$WID" ] && break
    # Now and then the display refuses a client right after another has gone; the
    # editor then ends at once with this message, and is started once more.
    if [ "$attempt" = 1 ] && ! kill -0 "$PID" 2>/dev/null && grep -q "cannot start the toolkit" "$WORK/stderr"; then
      sleep 2
      continue
    fi
    break
  done
  if [ -z "$WID" ]; then
    local state="still running"
    kill -0 "$PID" 2>/dev/null || { wait "$PID"; state="ended with status $?"; }
    fail "the window did not appear (the editor $state; its stderr: $(tail -c 2000 "$WORK/stderr"))"
  fi
  sleep 0.5
  point_at "$WID"
  xdotool windowfocus --sync "$WID" 2>/dev/null || true
  sleep 0.2
}

# point_at WID: puts the pointer on the window; without a window manager the
# keyboard follows the pointer.
point_at() {
  eval "$(xdotool getwindowgeometry --shell "$1")"
  # The raw screen can be wider than the display, which puts X below 0.
  local px=$((X + 20)) py=$((Y + 20))
  [ "$px" -lt 1 ] && px=1
  [ "$py" -lt 1 ] && py=1
  xdotool mousemove "$px" "$py"
  sleep 0.2
}

# wait_exit: waits for the editor to end and sets RC to its exit status.
wait_exit() {
  for _ in $(seq 1 100); do
    kill -0 "$PID" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$PID" 2>/dev/null && fail "the editor did not end"
  wait "$PID"
  RC=$?
  PID=""
}

keys() { xdotool key --delay 60 "$@"; sleep 0.3; }

# wait_gone ID: waits up to 5 s for the window ID to be hidden, then points at the
# editor's window again.
wait_gone() {
  for _ in $(seq 1 50); do
    xdotool search --onlyvisible --name . 2>/dev/null | grep -qx "$1" || break
    sleep 0.1
  done
  point_at "$WID"
}

# in_dialog TITLE KEYS...: waits for the dialog and gives it the keys; words that
# begin with "type:" are typed as text.
in_dialog() {
  local dialog
  dialog=$(wait_window "$1")
  shift
  point_at "$dialog"
  sleep 0.5
  for k in "$@"; do
    case "$k" in
      type:*) xdotool type --delay 40 "${k#type:}" ;;
      *) xdotool key --delay 60 "$k" ;;
    esac
    sleep 0.5
  done
  wait_gone "$dialog"
}

# close_box TITLE WHAT [SHOT]: the message box TITLE is shown (a screenshot of it is
# kept under the name SHOT); Return closes it.
close_box() {
  local box
  box=$(find_window "$1")
  [ -n "$box" ] || fail "$2: no \"$1\" box; stderr: $(cat "$WORK/stderr")"
  point_at "$box"
  if [ -n "${3:-}" ]; then
    sleep 0.3
    import -window root "$ARTIFACTS/$(basename "$0" .sh)-$3.png" 2>/dev/null || true
  fi
  keys Return
  wait_gone "$box"
}

# close_editor WHAT: closes the window as its close box does; the editor must end
# with status 0.
close_editor() {
  "$XCLOSE" "$WID"
  wait_exit
  [ "$RC" = 0 ] || fail "$1: exit status $RC"
}
