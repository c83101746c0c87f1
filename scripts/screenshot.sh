#!/usr/bin/env bash
# Remakes docs/editor.png, the README's picture of the editor: builds the
# Release program, runs it on a private X display (Xvfb) with a fresh home,
# draws a few shapes with the tools' keys and the mouse (xdotool), as a user
# would, and grabs the window.
#   bash scripts/screenshot.sh [output.png]
set -euo pipefail
cd "$(dirname "$0")/.."
output=${1:-docs/editor.png}
case "$output" in /*) ;; *) output="$PWD/$output" ;; esac
bash scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DDRAWLUME_BUILD_TESTS=OFF
cmake --build build/release --target drawlume
program="$PWD/build/release/drawlume"

if [ -z "${DRAWLUME_SCREENSHOT_DISPLAY:-}" ]; then
  # Again under a display of its own, at the picture's size.
  exec xvfb-run -a -s "-screen 0 1400x860x24" env DRAWLUME_SCREENSHOT_DISPLAY=1 bash "$0" "$output"
fi

home=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$home"' EXIT
HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" \
  QT_QPA_PLATFORM=xcb "$program" &
pid=$!
window=""
for _ in $(seq 1 120); do
  window=$(xdotool search --onlyvisible --pid "$pid" --name "Untitled" 2>/dev/null | head -n 1 || true)
  [ -n "$window" ] && break
  sleep 0.5
done
[ -n "$window" ] || { echo "screenshot: the program's window did not show" >&2; exit 1; }
xdotool windowmove "$window" 0 0 windowsize "$window" 1400 860 windowfocus "$window"
sleep 3

# The canvas is fitted in the middle of the canvas area; the shapes go around
# its centre, found on the screen as the white canvas under the window's middle.
read -r cx cy < <(xdotool getwindowgeometry --shell "$window" | awk -F= '
  /^WIDTH=/ {w = $2} /^HEIGHT=/ {h = $2} END {print int(w / 2), int(h / 2) - 60}')
drag() { # tool key, then a drag from (x1, y1) to (x2, y2) relative to the centre
  xdotool key "$1"
  sleep 0.3
  xdotool mousemove $((cx + $2)) $((cy + $3)) mousedown 1
  for step in 1 2 3 4 5 6; do
    xdotool mousemove $((cx + $2 + ($4 - $2) * step / 6)) $((cy + $3 + ($5 - $3) * step / 6))
    sleep 0.05
  done
  xdotool mouseup 1
  sleep 0.6
}
xdotool mousemove "$cx" "$cy"
drag r -200 -80 -80 20
drag o -50 -80 70 20
# A click with the text tool: "Hello, World!" in the target's default frame.
xdotool key t
sleep 0.3
xdotool mousemove $((cx - 150)) $((cy + 70)) click 1
sleep 0.6
xdotool key Escape
sleep 0.3
# The oval selected last: the inspector shows it and the code panel its code.
xdotool mousemove $((cx + 10)) $((cy - 30)) click 1
sleep 2
xdotool mousemove 1390 850
sleep 1
mkdir -p "$(dirname "$output")"
import -window root -crop 1400x860+0+0 +repage "$output"
echo "screenshot: wrote $output"
