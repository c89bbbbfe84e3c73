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
program=${1:-build/default/src/ui/qt/quorvane}
samples=../shared/game-lip-samples
work=$(mktemp -d)
cp "$samples/hak101.wav" "$samples/hak101.lip" "$samples/hak101.txt" "$work/"
chmod u+w "$work"/*
export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work"  # never the user's own settings
export DISPLAY=:97
Xvfb "$DISPLAY" -screen 0 1366x768x24 -nolisten tcp &
xvfb=$!
app=
trap 'kill $app $xvfb 2>/dev/null; rm -rf "$work"' EXIT
sleep 2
"$program" "$work/hak101.wav" "$work/hak101.lip" &
app=$!
sleep 3
main=$(xdotool search --name '^Quorvane$' | head -1)
xdotool windowfocus --sync "$main" || true
xdotool key ctrl+e
sleep 2
editor=$(xdotool search --name 'Lip Editor' | head -1)
xdotool windowmove "$editor" 0 0
xdotool windowsize "$editor" 1366 768
sleep 1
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
