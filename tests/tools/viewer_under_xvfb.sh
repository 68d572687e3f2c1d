#!/usr/bin/env bash
# The viewer under a real X server, driven by real key and mouse events: a click names the bar
# on the status line, E opens the editor without typing into it, a typed value and OK change
# the chart, S saves it, P writes the window's picture, Q quits. Skipped (77) without Xvfb.
# Usage: viewer_under_xvfb.sh KDX PICTURE
set -euo pipefail
kdx=$1 picture=$2
for tool in Xvfb xdotool; do
  command -v $tool >/dev/null || { echo "SKIP: $tool is not installed (tools/setup.sh installs it)"; exit 77; }
done
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "Xvfb did not start:"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=:$(cat "$work/display")
unset SDL_VIDEODRIVER

# Two bars side by side filling the plot: the left half is bar 0, the right half bar 1.
cat >"$work/chart.json" <<'JSON'
{"axisH": {"minimum": 0, "maximum": 100}, "axisV": {"minimum": 0, "maximum": 100},
 "bars": [{"position": 0, "low": 0, "high": 100, "width": -50, "depth": 2, "z": 0},
          {"position": 50, "low": 0, "high": 100, "width": -50, "depth": 2, "z": 0,
           "frontBrush": {"color": "red"}}]}
JSON
# The point of the drawing that kdx locate finds in bar 1, to click in the window.
[ "$("$kdx" locate "$work/chart.json" 300 200)" = 1 ] || { echo "the fixture's point is not in bar 1"; exit 1; }

cd "$work"
# Under the leak checker: the display's system libraries (D-Bus) keep allocations to the end.
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" "$kdx" view chart.json >view.log 2>&1 &
pids+=($!)
viewer=$!

# Waits until the viewer has printed a line matching $1 (slow machines and sanitizers: 60 s).
wait_for() {
  for _ in $(seq 600); do grep -q "$1" view.log && return 0; sleep 0.1; done
  echo "the viewer never printed '$1'; it printed:"; cat view.log; exit 1
}
wait_for "chart's corner is at"
read -r cx cy < <(sed -n 's/.*corner is at (\([0-9]*\), \([0-9]*\)).*/\1 \2/p' view.log)
window=$(xdotool search --sync --name "kdx view" | head -1)

# The window may take the first click before it is shown: click until the status line answers.
for _ in $(seq 30); do
  xdotool mousemove --window "$window" $((cx + 300)) $((cy + 200)) click 1
  for _ in $(seq 20); do grep -q "Bar index" view.log && break 2; sleep 0.1; done
done
wait_for "Bar index 1 (counted from 0, as kdx locate)"
xdotool key p
wait_for "Wrote chart-view.png"
cp chart-view.png "$picture"

# E, then the focused field (the horizontal view angle, "20") has its two digits erased and 45
# typed, then OK: an "e" typed into the field by the E key would leave "e45", stored as 0.
xdotool key e
sleep 0.5
xdotool key End BackSpace BackSpace
xdotool type --delay 30 "45"
xdotool key Return
wait_for "Edited"
xdotool key s
wait_for "Saved chart.json"
xdotool key q
for _ in $(seq 50); do kill -0 $viewer 2>/dev/null || break; sleep 0.1; done
if kill -0 $viewer 2>/dev/null; then echo "Q did not end the viewer"; exit 1; fi
wait $viewer || { echo "the viewer failed:"; cat view.log; exit 1; }

grep -q '"viewAngleH": 45,' chart.json || { echo "the saved chart lacks viewAngleH 45:"; cat chart.json; exit 1; }
if grep -q "Invalid Control Value" view.log; then echo "a dialog refused the value:"; cat view.log; exit 1; fi
echo "viewer driven under Xvfb: bar located, value edited and saved"
