#!/usr/bin/env bash
# Retakes docs/window.png from the real program: the example recording given
# on the command line (its text comes from the .txt beside it), a LIP file
# generated with Ctrl+G.
# Needs a built window (build/default) and, beyond the build's packages:
#   apt-get install xvfb xdotool imagemagick
set -euo pipefail
cd "$(dirname "$0")/.."
program=${1:-build/default/src/ui/qt/quorvane}
work=/tmp/quorvane-example
mkdir -p "$work"
cp examples/stranger.wav examples/stranger.txt "$work/"
export DISPLAY=:97
# First-start settings, whatever this user chose before.
export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work"
Xvfb "$DISPLAY" -screen 0 1280x1024x24 -nolisten tcp &
xvfb=$!
app=
trap 'kill $app $xvfb 2>/dev/null; rm -rf "$work"' EXIT
sleep 2
"$program" "$work/stranger.wav" &
app=$!
sleep 3
window=$(xdotool search --name '^Quorvane$' | head -1)
xdotool windowfocus --sync "$window" || true
xdotool key ctrl+g
sleep 4
xdotool key Escape  # the generation's warnings, if any
sleep 0.5
import -window "$window" docs/window.png
