#!/usr/bin/env bash
# The whole keyboard in the raw text against the toolkit's plain multi-line text
# control: every key alone and with Shift, Ctrl and Alt is pressed in both, each
# after the text was set to the same few characters, and the text each one then
# holds (read back through the clipboard) must be the same. The two programs run at
# once, each on an X display of its own.
#
# Not in the table: Tab, which moves the focus, and the window's accelerators
# (raw_keys.sh covers both); the editor's undo and redo, which the plain control
# lacks, are rows of their own below the table.
. "$(dirname "$0")/lib.sh"
PLAIN=$(readlink -f "$3")
export NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory

# The keys, as xdotool names them. Keypad keys are named as with NumLock off; the
# table presses them once with NumLock off and once with it on.
main_keys=(
  a b c d e f g h i j k l m n o p q r s t u v w x y z
  0 1 2 3 4 5 6 7 8 9
  grave minus equal bracketleft bracketright backslash semicolon apostrophe comma period slash space
  F1 F2 F3 F4 F5 F6 F7 F8 F9 F10 F11 F12
  Escape Insert Delete Home End Prior Next Up Down Left Right BackSpace Return
  Pause Menu Print Scroll_Lock
)
keypad_keys=(
  KP_Insert KP_End KP_Down KP_Next KP_Left KP_Begin KP_Right KP_Home KP_Up KP_Prior KP_Delete
  KP_Divide KP_Multiply KP_Subtract KP_Add KP_Enter
)
# Chords the table leaves out: the window's own accelerators, and undo, which the plain
# control lacks (its own rows follow the table).
left_out=" ctrl+s ctrl+o ctrl+f alt+1 alt+2 alt+3 ctrl+z "
# Rows where the raw text differs from the plain control on purpose, with the text
# the raw text must hold: Ctrl+Backspace takes back one word, and the raw text's
# words end where letters and digits meet punctuation.
declare -A raw_differs=([ctrl+BackSpace]='[5')

rows=()
add_rows() {
  local key mod chord
  for key in "$@"; do
    for mod in "${modifiers[@]}"; do
      chord="$mod$key"
      [[ $left_out == *" $chord "* ]] && continue
      rows+=("$chord")
    done
  done
}
# Ctrl with Alt as well for the keys that type: the styled control would type what
# such a chord gives, as a second shift key would.
modifiers=("" shift+ ctrl+ alt+ ctrl+alt+)
add_rows "${main_keys[@]}"
modifiers=("" shift+ ctrl+ alt+)
add_rows "${keypad_keys[@]}"
rows+=(Num_Lock)
add_rows "${keypad_keys[@]}"
rows+=(Num_Lock)
# Enter with several modifiers at once.
modifiers=(ctrl+shift+ alt+shift+ ctrl+alt+shift+)
add_rows Return KP_Enter

# The text each row starts from, and the keys that type it.
START='[5]'
START_KEYS=(bracketleft 5 bracketright)

# run_table DIR: presses every row's chord in the window under the pointer and keeps
# the text that followed in DIR/N for the Nth row. Before each row the whole text is
# selected and $START typed over it, so the caret stands at its end; after the
# chord, Escape closes a menu or popup that it opened (Escape is a row of its own
# and types nothing in the plain control), and the whole text is copied to the
# clipboard. The first copy is made before the table, so the clipboard always has
# an owner to answer; the owner answers only once it has taken the keys before.
run_table() {
  local dir=$1 n=0 row
  mkdir -p "$dir"
  xdotool key --delay 30 ctrl+a ctrl+c
  sleep 0.3
  for row in "${rows[@]}"; do
    n=$((n + 1))
    if [ "$row" = Num_Lock ]; then
      xdotool key Num_Lock
      continue
    fi
    xdotool key --delay 5 "${START_KEYS[@]}" "$row" Escape ctrl+a ctrl+c
    xclip -o -selection clipboard -t UTF8_STRING >"$dir/$n" 2>/dev/null
  done
}

TABLES=$WORK/tables
mkdir -p "$TABLES"
# The plain control on a display of its own, in the background.
(
  trap 'kill "$PID" "$XVFB" 2>/dev/null' EXIT
  WORK=$WORK/plain
  mkdir "$WORK"
  own_display 1280x1024x24
  "$PLAIN" >"$WORK/plain.out" 2>&1 &
  PID=$!
  wid=$(find_window "Plain text." "$PID")
  [ -n "$wid" ] || { echo "no plain text window: $(cat "$WORK/plain.out")" >"$TABLES/plain.failed"; exit 1; }
  point_at "$wid"
  run_table "$TABLES/plain"
  import -window root "$ARTIFACTS/raw_keyboard-plain.png" 2>/dev/null || true
) &
plain_job=$!

# The editor on another display; the start ends on the raw screen with the focus in
# the raw text.
own_display 1280x1024x24
start_editor --raw "$START"
run_table "$TABLES/raw"
import -window root "$ARTIFACTS/raw_keyboard.png" 2>/dev/null || true
kill -0 "$PID" 2>/dev/null || fail "the editor ended during the table"

# Undo and redo, which the plain control does not have: Ctrl+Z takes back what was
# typed last and types nothing itself, and Ctrl+Y brings it back.
xdotool key ctrl+a
xdotool type --delay 30 '[5,6]'
xdotool key --delay 30 ctrl+z ctrl+a ctrl+c
sleep 0.1
undone=$(xclip -o -selection clipboard -t UTF8_STRING 2>/dev/null)
xdotool key --delay 30 ctrl+y ctrl+a ctrl+c
sleep 0.1
redone=$(xclip -o -selection clipboard -t UTF8_STRING 2>/dev/null)
[ "$redone" = '[5,6]' ] || fail "Ctrl+Z then Ctrl+Y gave $redone, expected [5,6]"
[ "$undone" != "$redone" ] && [[ $undone != *[[:cntrl:]]* ]] || fail "Ctrl+Z gave $(printf %s "$undone" | od -c)"
"$XCLOSE" "$WID"
wait_exit >/dev/null

wait "$plain_job" || fail "the plain control's run failed: $(cat "$TABLES/plain.failed" 2>/dev/null)"
# A row whose text differs names the chord and both texts.
bad=""
n=0
for row in "${rows[@]}"; do
  n=$((n + 1))
  [ "$row" = Num_Lock ] && continue
  [ -f "$TABLES/raw/$n" ] && [ -f "$TABLES/plain/$n" ] || fail "row $n ($row) was not read back"
  if [ -n "${raw_differs[$row]+set}" ]; then
    [ "$(cat "$TABLES/raw/$n")" = "${raw_differs[$row]}" ] && continue
  elif cmp -s "$TABLES/raw/$n" "$TABLES/plain/$n"; then
    continue
  fi
  bad+="$row: raw text $(od -An -tx1 "$TABLES/raw/$n" | tr -d '\n'), plain control $(od -An -tx1 "$TABLES/plain/$n" | tr -d '\n')
"
done
[ -z "$bad" ] || fail "keys that type otherwise than the plain control (bytes in hex):
$bad"
echo ok
