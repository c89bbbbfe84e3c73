#!/usr/bin/env bash
# Retakes docs/editor-head.png from the real program with the tests' synthetic
# game (no game art): its LINE.LIP in sound/speech/tester/ opened in the main
# window, the Lip Editor opened with Ctrl+E, the game folder already set, and
# the cursor placed in the fourth phoneme (head frame 3).
# Needs a built window and benchmarks (build/default) and, beyond the build's
# packages: apt-get install xvfb xdotool imagemagick
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/default}
work=$(mktemp -d)
"$build/bench/gamedata/make_synthetic_game" "$work" fallout2
export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work"  # never the user's own settings
mkdir -p "$XDG_CONFIG_HOME/Quorvane"
printf '[General]\nEditorGameFolder=%s\n' "$work/game" >"$XDG_CONFIG_HOME/Quorvane/Quorvane.ini"
export DISPLAY=:97
Xvfb "$DISPLAY" -screen 0 1366x768x24 -nolisten tcp &
xvfb=$!
app=
trap 'kill $app $xvfb 2>/dev/null; rm -rf "$work"' EXIT
sleep 2
speech="$work/sound/speech/tester"
"$build/src/ui/qt/quorvane" "$speech/LINE.ACM" "$speech/LINE.LIP" &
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
xdotool mousemove --window "$editor" 330 300 click 1      # the cursor, on the waveform
sleep 1
import -window root docs/editor-head.png
