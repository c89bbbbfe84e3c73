#!/usr/bin/env bash
# Retakes docs/editor.png from the real program: the game's hak101.wav with its
# LIP file loaded in the main window, the Lip Editor opened by a double-click
# on the timeline, a segment selected, one zoom step, the line typed as Dialog Text.
# Needs a built window (build/default), ../shared/game-lip-samples and, beyond
# the build's packages: apt-get install xvfb xdotool imagemagick
set -euo pipefail
cd "$(dirname "$0")/.."
program=${1:-build/default/src/ui/qt/quorvane}
samples=../shared/game-lip-samples
work=$(mktemp -d)
cp "$samples/hak101.wav" "$samples/hak101.lip" "$work/"
export XDG_CONFIG_HOME="$work/config"  # never the user's own settings
export DISPLAY=:98
Xvfb "$DISPLAY" -screen 0 1366x768x24 -nolisten tcp &
xvfb=$!
app=
trap 'kill $app $xvfb 2>/dev/null; rm -rf "$work"' EXIT
sleep 2
"$program" "$work/hak101.wav" "$work/hak101.lip" &
app=$!
sleep 3
xdotool mousemove 900 720 click --repeat 2 --delay 80 1   # the main window's timeline
sleep 2
editor=$(xdotool search --name 'Lip Editor' | head -1)
xdotool windowmove "$editor" 0 0
xdotool windowsize "$editor" 1366 768
sleep 1
xdotool mousemove 420 690 click 1                         # a segment on the track
sleep 0.5
xdotool key plus                                          # one zoom step about the cursor
sleep 0.5
xdotool mousemove 800 731 click 1                         # Dialog Text
xdotool type --delay 5 "$(cat "$samples/hak101.txt")"
xdotool mousemove 415 690 click 1                         # back to the segment
sleep 1
import -window root docs/editor.png
