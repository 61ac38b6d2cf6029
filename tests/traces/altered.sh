#!/usr/bin/env bash
# A recording with one written byte changed must fail its replay, and the
# failure must show the frame with the bytes expected and got.
#   altered.sh BIN_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
copy=$(mktemp /tmp/korvanel-altered-XXXXXX)
log=$(mktemp /tmp/korvanel-altered-log-XXXXXX)
trap 'rm -f "$copy" "$log"' EXIT
# The report rate frame of the apply: 02 (rate 2) recorded as 04.
sed 's/^> 0 00 02 00 01 01 02 /> 0 00 02 00 01 01 04 /' "$here/apply.trace" > "$copy"
if cmp -s "$copy" "$here/apply.trace"; then
  echo "altered: apply.trace has no report-rate frame to change" >&2
  exit 1
fi
if "$here/session.sh" replay "$1" "$copy" 2> "$log"; then
  echo "altered: the replay of a changed recording passed" >&2
  exit 1
fi
cat "$log" >&2
grep -q 'differs at byte 5: expected 00 02 00 01 01 04 .*, got 00 02 00 01 01 02 ' "$log"
