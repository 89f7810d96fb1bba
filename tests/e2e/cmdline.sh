#!/usr/bin/env bash
# The real binary's command line: the exact texts on the right stream and the exit
# statuses. None of these runs may need a display, read settings or make a folder.
set -u
QUORVIX=$1
WORK=$(mktemp -d /tmp/quorvix-cmdline-XXXXXX)
trap 'rm -rf "$WORK"' EXIT
failed=0

USAGE="usage: quorvix [-h] [-r RAW] [-f FILE] [-v]"
HELP="$USAGE

Quorvix

options:
  -h, --help       show this help message and exit
  -r, --raw RAW    Parse in some raw JSON content on the command line.
  -f, --file FILE  Specify an input file.
  -v, --version    Show program version and exit."

# check STATUS STDOUT STDERR ARGS...: runs the editor as "quorvix" in an empty
# folder with an empty home and no display.
check() {
  local want_rc=$1 want_out=$2 want_err=$3
  shift 3
  local rc
  (cd "$WORK/cwd" && env -u DISPLAY -u WAYLAND_DISPLAY HOME="$WORK/home" \
     "$WORK/bin/quorvix" "$@" >"$WORK/out" 2>"$WORK/err")
  rc=$?
  local what="quorvix $*"
  [ "$rc" = "$want_rc" ] || { echo "FAIL: $what: status $rc, expected $want_rc" >&2; failed=1; }
  if [ -n "$want_out" ]; then printf '%s\n' "$want_out" >"$WORK/want_out"; else : >"$WORK/want_out"; fi
  if [ -n "$want_err" ]; then printf '%s\n' "$want_err" >"$WORK/want_err"; else : >"$WORK/want_err"; fi
  cmp -s "$WORK/out" "$WORK/want_out" || { echo "FAIL: $what: standard output differs" >&2;
    diff "$WORK/want_out" "$WORK/out" >&2; failed=1; }
  cmp -s "$WORK/err" "$WORK/want_err" || { echo "FAIL: $what: standard error differs" >&2;
    diff "$WORK/want_err" "$WORK/err" >&2; failed=1; }
  if [ -n "$(find "$WORK/home" "$WORK/cwd" -mindepth 1)" ]; then
    echo "FAIL: $what: files were made:" >&2; find "$WORK/home" "$WORK/cwd" -mindepth 1 >&2; failed=1
  fi
}

mkdir -p "$WORK/bin" "$WORK/cwd" "$WORK/home"
# The texts show the name the program was started under.
ln -s "$(readlink -f "$QUORVIX")" "$WORK/bin/quorvix"

check 0 "$HELP" "" --help
check 0 "$HELP" "" -h
check 0 "Quorvix version 1.0" "" --version
check 0 "Quorvix version 1.0" "" data.json --ver
check 2 "" "$USAGE
quorvix: error: unrecognized arguments: --bogus" --bogus
check 2 "" "$USAGE
quorvix: error: argument -r/--raw: expected one argument" -r
check 2 "" "$USAGE
quorvix: error: argument -f/--file: expected one argument" --file -v
check 2 "" "$USAGE
quorvix: error: unrecognized arguments: data.json" data.json

# A start that gets past the command line reads the settings before the toolkit
# starts: without a display it ends with status 1 and says why, and the per-user
# settings folder has been made by then, below the home folder even when that
# folder's name is not ASCII.
HOME2="$WORK/hôme"
mkdir -p "$HOME2"
(cd "$WORK/cwd" && env -u DISPLAY -u WAYLAND_DISPLAY LC_ALL=C.UTF-8 HOME="$HOME2" \
   "$WORK/bin/quorvix" -r '[1]' >"$WORK/out" 2>"$WORK/err")
rc=$?
[ "$rc" = 1 ] || { echo "FAIL: start without a display: status $rc, expected 1" >&2; failed=1; }
grep -q '^quorvix: cannot start the toolkit' "$WORK/err" ||
  { echo "FAIL: start without a display: no description on standard error:" >&2; cat "$WORK/err" >&2; failed=1; }
[ -d "$HOME2/.config/Orvanel" ] ||
  { echo "FAIL: the settings folder was not made before the toolkit started" >&2; failed=1; }

[ "$failed" = 0 ] && echo ok
exit "$failed"
