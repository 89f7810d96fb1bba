#!/usr/bin/env bash
# On a 1280 x 1024 display every screen and dialog lies inside the display, the screens
# centred on it and the dialogs on the main window, for documents of 0, 1, 300 and
# 5000 rows and with a member of 2000 rows expanded; the tree screen keeps its size
# whatever the rows. A screenshot of each is kept, and the toolkit prints no warning,
# also under a window manager.
. "$(dirname "$0")/lib.sh"

own_display 1280x1024x24
SCREEN_W=1280
SCREEN_H=1024

# geometry WID: sets X, Y, WIDTH and HEIGHT of the window.
geometry() { eval "$(xdotool getwindowgeometry --shell "$1")"; }

# settled WID: waits until the window has kept its place and size for a moment, then
# sets X, Y, WIDTH and HEIGHT; a loaded machine may take a while over a switch.
settled() {
  local last="" now
  for _ in $(seq 1 50); do
    geometry "$1"
    now="$X $Y $WIDTH $HEIGHT"
    [ "$now" = "$last" ] && return
    last=$now
    sleep 0.2
  done
}

# inside_display WHAT WID: the window lies wholly on the display.
inside_display() {
  settled "$2"
  [ "$X" -ge 0 ] && [ "$Y" -ge 0 ] && [ $((X + WIDTH)) -le $SCREEN_W ] &&
    [ $((Y + HEIGHT)) -le $SCREEN_H ] ||
    fail "$1: ${WIDTH}x${HEIGHT} at $X,$Y is not inside the ${SCREEN_W}x${SCREEN_H} display"
}

# centred_on WHAT CX CY: the window last measured has its centre at CX,CY (within 2).
centred_on() {
  local dx=$((X + WIDTH / 2 - $2)) dy=$((Y + HEIGHT / 2 - $3))
  [ ${dx#-} -le 2 ] && [ ${dy#-} -le 2 ] ||
    fail "$1: centre $((X + WIDTH / 2)),$((Y + HEIGHT / 2)), expected $2,$3"
}

# screen NAME: the main window lies inside the display, centred; its screenshot is kept.
screen() {
  inside_display "$1" "$WID"
  centred_on "$1" $((SCREEN_W / 2)) $((SCREEN_H / 2))
  import -window root "$ARTIFACTS/layout-$1.png" 2>/dev/null || true
}

# dialog NAME [TITLE]: the newest visible window other than the main window (the one
# titled TITLE when given) lies inside the display, centred on the main window.
dialog() {
  local main_x main_y id="" w
  settled "$WID"
  main_x=$((X + WIDTH / 2))
  main_y=$((Y + HEIGHT / 2))
  if [ $# -gt 1 ]; then
    id=$(wait_window "$2")
  else
    # A chooser has no title; the toolkit's 1 x 1 helper windows are not dialogs.
    for _ in $(seq 1 50); do
      for w in $(xdotool search --onlyvisible --name '^$' 2>/dev/null); do
        geometry "$w"
        [ "$WIDTH" -gt 50 ] && [ "$WIDTH" -lt $SCREEN_W ] && id=$w
      done
      [ -n "$id" ] && break
      sleep 0.1
    done
  fi
  [ -n "$id" ] || fail "$1: no dialog"
  inside_display "$1" "$id"
  centred_on "$1" "$main_x" "$main_y"
  import -window root "$ARTIFACTS/layout-$1.png" 2>/dev/null || true
}

no_toolkit_messages() {
  ! grep -E "Gtk-|Gdk-|GLib-|GLib-GObject-" "$WORK/stderr" ||
    fail "$1: the toolkit printed warnings"
}

array_of() { python3 -c "import json, sys; print(json.dumps(list(range(int(sys.argv[1])))))" "$1"; }

TREE_SIZE=""
# tree_size_stays WHAT: the tree screen has the size it had for the first document.
tree_size_stays() {
  settled "$WID"
  if [ -z "$TREE_SIZE" ]; then
    TREE_SIZE="${WIDTH}x${HEIGHT}"
  else
    [ "${WIDTH}x${HEIGHT}" = "$TREE_SIZE" ] || fail "$1: tree screen ${WIDTH}x${HEIGHT}, was $TREE_SIZE"
  fi
}

for doc in 0 1 300 5000; do
  case $doc in
    0) printf '[]' >"$WORK/doc.json" ;;
    1) printf '{"a": 1}' >"$WORK/doc.json" ;;
    *) array_of "$doc" >"$WORK/doc.json" ;;
  esac
  start_editor -f doc.json
  screen "raw-start-$doc"
  keys alt+1
  screen "tree-$doc"
  tree_size_stays "$doc rows"
  keys alt+3
  screen "options-$doc"
  keys alt+2
  screen "raw-$doc"
  no_toolkit_messages "$doc rows"
  "$XCLOSE" "$WID"
  wait_exit
done

# A member of 2000 rows, expanded with the Right arrow.
python3 -c "import json; print(json.dumps({'m': list(range(2000)), 'b': True}))" >"$WORK/doc.json"
start_editor -f doc.json
keys alt+1
keys Down Right
screen "tree-expanded"
tree_size_stays "2000 rows expanded"

# The dialogs, over the main window: the kind chooser ("Insert item." inside the
# expanded member), the text prompt (Find), the true/false/null chooser (Enter on
# the value of b) and a message box ("Change root node." on a document that is not
# empty).
keys Tab space
dialog chooser-kind
keys Escape
keys ctrl+f
dialog prompt "What would you like to search for\\?"
keys Escape
keys alt+1
keys End Right Down Return
dialog chooser-true-false-null
keys Escape
keys alt+1
keys Tab Tab space
dialog message "Information."
keys Return
no_toolkit_messages "dialogs"
"$XCLOSE" "$WID"
wait_exit

# Under a window manager, whose frame is known only once the window is first shown:
# the content keeps its room, so the toolkit does not squeeze it (which it reports as
# a critical message), and the framed window still lies on the display.
openbox --sm-disable >"$WORK/wm.log" 2>&1 &
WM=$!
sleep 1
for args in "-f doc.json" ""; do
  start_editor $args
  xdotool windowactivate --sync "$WID" 2>/dev/null || true
  sleep 0.5
  inside_display "framed start ${args:-without a file}" "$WID"
  import -window root "$ARTIFACTS/layout-framed-start${args:+-file}.png" 2>/dev/null || true
  for screen in alt+1 alt+3 alt+2 alt+1; do
    keys "$screen"
    sleep 0.3
    inside_display "framed $screen" "$WID"
  done
  no_toolkit_messages "under a window manager"
  "$XCLOSE" "$WID"
  wait_exit
done
kill "$WM" 2>/dev/null
echo ok
