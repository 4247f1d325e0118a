#!/bin/sh
# The CPU the menu runtime uses while it waits at a menu with the clock shown:
# runs `tavik M` in a detached 80x25 tmux session, lets it wait, and reads its
# CPU time from /proc. The aim is under 1 ms of CPU per second of waiting.
#
#   bench/runtime_wait_bench.sh [path/to/tavik] [seconds]
set -eu

tavik=${1:-build/dev/runtime/tavik}
seconds=${2:-20}
[ -x "$tavik" ] || { echo "no tavik program at $tavik" >&2; exit 2; }
tavik=$(cd "$(dirname "$tavik")" && pwd)/$(basename "$tavik")

work=$(mktemp -d)
socket="tavik-bench-$$"
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT INT TERM

{
  printf 'Waiting menu\r\n'
  i=2
  while [ "$i" -le 24 ]; do printf '\r\n'; i=$((i + 1)); done
  printf 'A=A.HLP\r\n'
} > "$work/MENU.MNU"

tmux -L "$socket" new-session -d -x 80 -y 25 -c "$work" \
  "exec env TAVIK_DRIVE_C='$work' TAVIK_DELAY_SCALE=0.01 '$tavik' M"

# Wait for the menu (the banner's wait is short).
tries=0
until tmux -L "$socket" capture-pane -p 2>/dev/null | grep -q 'Waiting menu'; do
  tries=$((tries + 1))
  [ "$tries" -lt 200 ] || { echo "the menu did not show" >&2; exit 1; }
  sleep 0.05
done
pid=$(tmux -L "$socket" display-message -p '#{pane_pid}')
# The pane's shell may have started tavik as its child rather than become it.
if [ "$(cat "/proc/$pid/comm")" != tavik ]; then
  pid=$(pgrep -P "$pid" -x tavik || true)
  [ -n "$pid" ] || { echo "tavik's process not found" >&2; exit 1; }
fi
ticks=$(getconf CLK_TCK)

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }

before=$(cpu_ticks)
sleep "$seconds"
after=$(cpu_ticks)
tmux -L "$socket" send-keys M-x

used_ms=$(( (after - before) * 1000 / ticks ))
echo "tavik waited ${seconds} s at a menu with the clock shown and used ${used_ms} ms of CPU" \
  "(counted in steps of $((1000 / ticks)) ms)"
awk -v used="$used_ms" -v s="$seconds" 'BEGIN { printf "%.3f ms of CPU per second of waiting (aim: under 1)\n", used / s }'
