#!/usr/bin/env bash
# The open and save dialogs reach exactly the file the user chose: a path typed into
# another folder than the one the dialog shows (absolute or relative), a file picked
# in the list of another folder, a name typed into the save dialog, and an existing
# file confirmed over the dialog's question. Which file was read shows in what Save
# then writes into it.
. "$(dirname "$0")/lib.sh"

OPEN_TITLE="Please choose the JSON file to open."
SAVE_TITLE="Where would you like to save the file\\?"

# saved_ok WHAT: "File Saved!" is shown; Return closes it.
saved_ok() { close_box "Great!" "$1"; }
expect_file() {
  [ -f "$1" ] || fail "$3: $1 was not written"
  [ "$(cat "$1")" = "$2" ] || fail "$3: $1 holds $(cat "$1"), expected $2"
}

mkdir -p "$WORK/typed" "$WORK/relative" "$WORK/listed" "$WORK/saved"
# The dialogs start in the working folder; a typed doc.json joined to it would be
# this file instead.
printf '[ 0 ]' >"$WORK/doc.json"
printf '[ "typed" ]' >"$WORK/typed/doc.json"
printf '{ "relative": 1 }' >"$WORK/relative/doc.json"
printf '[ "listed" ]' >"$WORK/listed/only.json"

# Open: each file opened is then saved, in the compact form, by Ctrl+S.
start_editor -f doc.json
keys ctrl+o
in_dialog "$OPEN_TITLE" ctrl+l "type:$WORK/typed/doc.json" Return
save
expect_file "$WORK/typed/doc.json" '["typed"]' "an absolute path typed into another folder"

keys ctrl+o
in_dialog "$OPEN_TITLE" ctrl+l "type:relative/doc.json" Return
save
expect_file "$WORK/relative/doc.json" '{"relative":1}' "a relative path typed into another folder"

keys ctrl+o
in_dialog "$OPEN_TITLE" ctrl+l "type:$WORK/listed/" Return Down Return
save
expect_file "$WORK/listed/only.json" '["listed"]' "a file picked in another folder's list"
[ "$(cat "$WORK/doc.json")" = '[ 0 ]' ] || fail "the start file was written: $(cat "$WORK/doc.json")"
close_editor "Open"

# Save, in a window without a file: a name typed with a path.
for case in "absolute:$WORK/saved/abs.json" "relative:saved/rel.json"; do
  what=${case%%:*}
  name=${case#*:}
  start_editor -r '[5]'
  keys ctrl+s
  in_dialog "$SAVE_TITLE" ctrl+a "type:$name" Return
  saved_ok "a $what path typed into the save dialog"
  expect_file "$WORK/saved/$(basename "$name")" '[5]' "a $what path typed into the save dialog"
  [ ! -e "$WORK/$(basename "$name")" ] || fail "a $what path: the dialog's own folder got the file"
  close_editor "Save to a $what path"
done

# An existing file in another folder, replaced after the dialog's question.
printf '[ "old" ]' >"$WORK/saved/existing.json"
start_editor -r '[6]'
keys ctrl+s
in_dialog "$SAVE_TITLE" ctrl+a "type:$WORK/saved/existing.json" Return alt+r
saved_ok "an existing file replaced"
expect_file "$WORK/saved/existing.json" '[6]' "an existing file replaced"
close_editor "Save over an existing file"
echo ok
