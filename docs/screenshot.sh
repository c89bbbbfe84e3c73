#!/usr/bin/env bash
# Retakes docs/window.png from the real program: the example recording loaded
# through the Load WAV dialog, its text typed, a LIP file generated and queued.
# Needs a built window (build/default) and, beyond the build's packages:
#   apt-get install xvfb xdotool imagemagick
set -euo pipefail
cd "$(dirname "$0")/.."
program=${1:-build/default/src/ui/qt/quorvane}
work=/tmp/quorvane-example
mkdir -p "$work"
cp examples/stranger.wav "$work/"
export DISPLAY=:97
Xvfb "$DISPLAY" -screen 0 1280x1024x24 -nolisten tcp &
xvfb=$!
app=
trap 'kill $app $xvfb 2>/dev/null; rm -rf "$work"' EXIT
sleep 2
"$program" &
app=$!
sleep 3
window=$(xdotool search --name '^Quorvane$' | head -1)
menu=19  # the menu bar above the 960 × 871 client area
click() { xdotool mousemove --window "$window" "$1" $(($2 + menu)) click 1; sleep "${3:-0.5}"; }

click 734 114 2                          # Load WAV...
xdotool type --delay 20 "$work/stranger.wav"
xdotool key Return
sleep 2
click 156 527                            # the dialog text
xdotool type --delay 15 "$(cat examples/stranger.txt)"
click 734 46 4                           # Generate
click 862 46 1                           # Add To Batch
xdotool mousemove --window "$window" 600 570
sleep 0.5
import -window "$window" docs/window.png
