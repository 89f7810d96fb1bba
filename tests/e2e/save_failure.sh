#!/usr/bin/env bash
# An unprivileged user edits a start file that they may only read: Ctrl+S says why it
# cannot save and leaves the file as it was, the next Ctrl+S asks where to save (also
# after a Cancel, and after a chosen file that cannot be written either), and a save
# into a file that takes it makes that file the window's from then on.
. "$(dirname "$0")/lib.sh"

SAVE_TITLE="Where would you like to save the file\\?"

# The superuser may write any file: the editor then runs as nobody.
chmod 755 "$WORK"
mkdir -p "$WORK/home" "$WORK/ro" "$WORK/out"
if [ "$(id -u)" = 0 ]; then
  RUN_AS=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  chown 65534:65534 "$WORK/home" "$WORK/out"
fi
EDITOR_HOME="$WORK/home"
printf '{"a": 1, "b": [true, null]}' >"$WORK/ro/ro.json"
chmod 444 "$WORK/ro/ro.json"
chmod 555 "$WORK/ro"
trap 'chmod -R u+w "$WORK" 2>/dev/null; cleanup' EXIT
ORIGINAL=$(cat "$WORK/ro/ro.json")
"${RUN_AS[@]}" sh -c ": >>'$WORK/ro/ro.json'" 2>/dev/null && fail "the start file can be written"

# A display of the run's own, which any local user may reach.
own_display 1280x1024x24

no_save_dialog() {
  [ -z "$(xdotool search --onlyvisible --name "^$SAVE_TITLE\$" 2>/dev/null)" ] || fail "$1: the save dialog is shown"
}
unchanged() {
  [ "$(cat "$WORK/ro/ro.json")" = "$ORIGINAL" ] || fail "$1: the start file holds $(cat "$WORK/ro/ro.json")"
}

start_editor -f ro/ro.json
keys alt+1 Down Delete

# The file cannot be opened for writing: told, with the reason on standard error too.
keys ctrl+s
close_box "Information." "a read-only start file" told
grep -q "Permission denied" "$WORK/stderr" || fail "no reason on standard error: $(cat "$WORK/stderr")"
unchanged "the failed save"
no_save_dialog "after the message"

# The next Save asks; Cancel there changes nothing, and the Save after it asks again.
keys ctrl+s
in_dialog "$SAVE_TITLE" Escape
unchanged "Cancel"
[ -z "$(ls -A "$WORK/out")" ] || fail "Cancel wrote $(ls -A "$WORK/out")"

# A chosen file that cannot be written either: told, and the next Save asks again.
keys ctrl+s
in_dialog "$SAVE_TITLE" ctrl+a "type:$WORK/ro/new.json" Return
close_box "Information." "a chosen file in a folder that takes none" chosen
[ ! -e "$WORK/ro/new.json" ] || fail "a file was made in the read-only folder"

keys ctrl+s
in_dialog "$SAVE_TITLE" ctrl+a "type:$WORK/out/saved.json" Return
close_box "Great!" "a save into a file that takes it" saved
[ "$(cat "$WORK/out/saved.json")" = '{"b":[true,null]}' ] ||
  fail "saved.json holds $(cat "$WORK/out/saved.json" 2>&1)"
unchanged "the save elsewhere"

# From then on Save writes there without asking.
keys Down Delete
keys ctrl+s
no_save_dialog "after a successful save"
close_box "Great!" "the next save" again
[ "$(cat "$WORK/out/saved.json")" = '{}' ] || fail "the next save wrote $(cat "$WORK/out/saved.json")"
unchanged "the end"
close_editor "after the saves"
echo ok
