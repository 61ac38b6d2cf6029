#!/usr/bin/env bash
# Records or replays a session of korvanelctl with a virtual mouse.
#
#   session.sh record BIN_DIR TRACE PLUG 'EXIT ARGS...' ['EXIT ARGS...'...]
#       runs each korvanelctl command (in a fresh home, against korvanel-virtual
#       --plug PLUG) with KORVANEL_TRACE=TRACE; TRACE starts with "# plug" and
#       "# run EXIT ARGS" lines naming the session.
#   session.sh replay BIN_DIR TRACE
#       serves TRACE with korvanel-virtual --replay, runs the same commands in a
#       fresh home and fails when a command's exit status, or any written frame,
#       differs from the recording, or recorded frames are left unused.
#
# In ARGS, {here} stands for this folder (the small firmware image lives here).
set -euo pipefail
mode=$1 bin=$2 trace=$3
shift 3
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d /tmp/korvanel-trace-XXXXXX)
server_pid=
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -m 700 "$work/run"
export XDG_RUNTIME_DIR=$work/run XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config HOME=$work LANG=C
unset KORVANEL_PROGRAM_DIR KORVANEL_TRACE
socket=$work/s

if [ "$mode" = record ]; then
  plug=$1
  shift
  { echo "# plug $plug"; for c in "$@"; do echo "# run $c"; done; } > "$trace"
  "$bin/korvanel-virtual" --socket "$socket" --plug "$plug" &
  server_pid=$!
  runs=("$@")
else
  plug=$(sed -n 's/^# plug //p' "$trace")
  mapfile -t runs < <(sed -n 's/^# run //p' "$trace")
  "$bin/korvanel-virtual" --socket "$socket" --plug "$plug" --replay "$trace" 2> "$work/replay.txt" &
  server_pid=$!
fi
for _ in $(seq 100); do [ -S "$socket" ] && break; sleep 0.05; done
export KORVANEL_HID=virtual:$socket
failed=0
for r in "${runs[@]}"; do
  want=${r%% *}
  args=${r#* }
  args=${args//\{here\}/$here}
  if [ "$mode" = record ]; then
    KORVANEL_TRACE=$trace "$bin/korvanelctl" $args > /dev/null 2>&1 && got=0 || got=$?
  else
    "$bin/korvanelctl" $args > /dev/null 2>&1 && got=0 || got=$?
  fi
  if [ "$got" != "$want" ]; then
    echo "session: korvanelctl $args exited $got, recorded $want" >&2
    failed=1
  fi
done
"$bin/korvanel-virtual" --socket "$socket" ctl quit > /dev/null
status=0
wait "$server_pid" || status=$?
server_pid=
if [ "$mode" = replay ]; then
  cat "$work/replay.txt" >&2
  [ "$status" = 0 ] || failed=1
fi
exit $failed
