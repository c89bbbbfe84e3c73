#!/usr/bin/env bash
# Retakes docs/window.png from the real program: the example recording given
# on the command line (its text comes from the .txt beside it), a LIP file
# generated with Ctrl+G.
# Needs a built window (build/default) and, beyond the build's packages:
#   apt-get install xvfb xdotool imagemagick
set -euo pipefail
cd "$(dirname "$0")/.."
. docs/xvfb-session.sh
program=${1:-build/default/src/ui/qt/quorvane}
work=/tmp/quorvane-example
mkdir -p "$work"
cp examples/stranger.wav examples/stranger.txt "$work/"
start_display :97 1280x1024
start_program "$program" "$work/stranger.wav"
xdotool key ctrl+g
sleep 4
xdotool key Escape  # the generation's warnings, if any
sleep 0.5
import -window "$main" docs/window.png
