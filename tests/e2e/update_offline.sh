#!/usr/bin/env bash
# While the update server cannot be reached, the editor still opens at once, shows and
# prints nothing of the update check, and closes as usual while the check still waits.
. "$(dirname "$0")/lib.sh"

# A proxy that takes the connection and never answers: the check waits on it.
python3 - "$WORK" <<'PY' >/dev/null 2>&1 &
import os, socket, sys, time
work = sys.argv[1]
s = socket.socket()
s.bind(('127.0.0.1', 0))
s.listen()
with open(os.path.join(work, 'port.tmp'), 'w') as f:
    f.write(str(s.getsockname()[1]))
os.rename(os.path.join(work, 'port.tmp'), os.path.join(work, 'port'))
s.settimeout(30)
held = []
try:
    while True:
        held.append(s.accept()[0])
        open(os.path.join(work, 'asked'), 'w').close()
except OSError:
    pass
PY
SILENT=$!
for _ in $(seq 1 50); do [ -s "$WORK/port" ] && break; sleep 0.1; done
[ -s "$WORK/port" ] || fail "the silent proxy did not start"
export https_proxy=http://127.0.0.1:$(cat "$WORK/port") HTTPS_PROXY=http://127.0.0.1:$(cat "$WORK/port")

start_editor
sleep 1
[ -e "$WORK/asked" ] || fail "the update check did not start"
[ -z "$(xdotool search --onlyvisible --name '^Update Available\.$' 2>/dev/null)" ] ||
  fail "an update offer was shown"
[ -z "$(xdotool search --onlyvisible --name '^Quorvix$' 2>/dev/null)" ] ||
  fail "the update window was shown"
"$XCLOSE" "$WID"
wait_exit
[ "$RC" = 0 ] || fail "close box: exit status $RC"
[ ! -s "$WORK/stdout" ] || fail "stdout: $(cat "$WORK/stdout")"
[ ! -s "$WORK/stderr" ] || fail "stderr: $(cat "$WORK/stderr")"
kill "$SILENT" 2>/dev/null

# A proxy that refuses the connection at once is just as silent.
export https_proxy=http://127.0.0.1:9 HTTPS_PROXY=http://127.0.0.1:9
start_editor
sleep 1
[ -z "$(xdotool search --onlyvisible --name '^Quorvix$' 2>/dev/null)" ] ||
  fail "the update window was shown"
"$XCLOSE" "$WID"
wait_exit
[ "$RC" = 0 ] || fail "close box: exit status $RC"
[ ! -s "$WORK/stdout" ] || fail "stdout: $(cat "$WORK/stdout")"
echo ok
