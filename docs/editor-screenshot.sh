#!/usr/bin/env bash
# Retakes docs/editor.png from the real program: the game's hak101.wav with its
# LIP file loaded in the main window (its text from the .txt beside it), the Lip
# Editor opened with Ctrl+E, the cursor placed and one zoom step about it.
# Needs a built window (build/default), ../shared/game-lip-samples and, beyond
# the build's packages: apt-get install xvfb xdotool imagemagick
set -euo pipefail
cd "$(dirname "$0")/.."
. docs/xvfb-session.sh
program=${1:-build/default/src/ui/qt/quorvane}
samples=../shared/game-lip-samples
work=$(mktemp -d)
cp "$samples/hak101.wav" "$samples/hak101.lip" "$samples/hak101.txt" "$work/"
chmod u+w "$work"/*
start_display :98 1366x768
start_program "$program" "$work/hak101.wav" "$work/hak101.lip"
open_editor
xdotool mousemove --window "$editor" 420 560 click 1      # the cursor, on the waveform
sleep 0.5
xdotool key plus                                          # one zoom step about the cursor
sleep 1
import -window root docs/editor.png
