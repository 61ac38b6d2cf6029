#!/usr/bin/env bash
# What a screen reader gets of the window: under Xvfb with the AT-SPI bus,
# korvanel against a virtual mouse; every page is opened through its tab's
# accessible action (no pointer, no driver), every showing control a user
# acts on must have a role and a name, and choosing a report rate through
# its accessible action must reach the mouse.
#   accessibility-test.sh BIN_DIR      (run inside dbus-run-session and xvfb-run)
set -euo pipefail
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
tree="/usr/bin/python3 $here/atspi_tree.py"
home=$(mktemp -d)
export HOME=$home XDG_RUNTIME_DIR=$home/run XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share LANG=C.UTF-8
mkdir -m 0700 "$XDG_RUNTIME_DIR"
sock=$home/run/mice.sock
"$bin/korvanel-virtual" --socket "$sock" --plug wired >/dev/null 2>&1 &
server=$!
trap 'kill $program $server 2>/dev/null; wait 2>/dev/null; rm -rf "$home"' EXIT
program=
for _ in $(seq 100); do [ -S "$sock" ] && break; sleep 0.05; done
export KORVANEL_HID=virtual:$sock QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb
"$bin/korvanel" >"$home/korvanel.log" 2>&1 &
program=$!

state() { "$bin/korvanel-virtual" --socket "$sock" ctl state | sed -n "s/^$1=//p"; }

failed=0
for page in Buttons Macros Lighting Device Home Performance; do
  if [ "$page" = Performance ]; then
    # From home, the device pages come back through the model's card.
    $tree press "list item" "Korvanel K7 Wireless" || { echo "accessibility: no model card"; failed=1; }
    sleep 0.7
  fi
  if ! $tree press "page tab" "$page"; then
    echo "accessibility: no page tab $page"; failed=1; continue
  fi
  sleep 0.7
  echo "== $page"
  $tree check || failed=1
done

# A report rate chosen through its accessible action reaches the mouse.
before=$(state report_rate)
$tree press "list item" 2000Hz
for _ in $(seq 50); do [ "$(state report_rate)" != "$before" ] && break; sleep 0.1; done
after=$(state report_rate)
if [ "$after" = "$before" ]; then
  echo "accessibility: choosing 2000Hz left the mouse's report_rate at $before"
  failed=1
else
  echo "report rate through its accessible action: $before -> $after"
fi
exit $failed
