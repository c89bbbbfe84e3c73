#!/usr/bin/env bash
# Retakes docs/editor-words.png from the real program: the game's hak101.wav with
# its LIP file and text opened in the main window, the Lip Editor opened with
# Ctrl+E (its words found on the game's phonemes), the word "shadow" clicked on
# the words track, Shift+Right twice over its boundaries and Enter to play it,
# then a time range over "darkness arrived" marked with a drag on the waveform.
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
start_display :97 1366x768
start_program "$program" "$work/hak101.wav" "$work/hak101.lip"
open_editor
xdotool mousemove --window "$editor" 450 593 click 1      # "shadow" on the words track
sleep 0.5
xdotool key shift+Right shift+Right                       # the cursor over two boundaries
sleep 0.3
xdotool key Return                                        # the word played
sleep 1
xdotool mousemove --window "$editor" 548 300 mousedown 1  # a range over "darkness arrived"
xdotool mousemove --window "$editor" 700 300
xdotool mousemove --window "$editor" 866 300 mouseup 1
sleep 0.5
xdotool mousemove --window "$editor" 700 300
sleep 0.3
import -window root docs/editor-words.png
