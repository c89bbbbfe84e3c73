#!/usr/bin/env bash
# Retakes docs/editor-head.png from the real program with the tests' synthetic
# game (no game art): its LINE.LIP in sound/speech/tester/ opened in the main
# window, the Lip Editor opened with Ctrl+E, the game folder already set, and
# the cursor placed in the fourth phoneme (head frame 3).
# Needs a built window and benchmarks (build/default) and, beyond the build's
# packages: apt-get install xvfb xdotool imagemagick
set -euo pipefail
cd "$(dirname "$0")/.."
. docs/xvfb-session.sh
build=${1:-build/default}
work=$(mktemp -d)
start_display :97 1366x768
"$build/bench/gamedata/make_synthetic_game" "$work" fallout2
mkdir -p "$XDG_CONFIG_HOME/Quorvane"
printf '[General]\nEditorGameFolder=%s\n' "$work/game" >"$XDG_CONFIG_HOME/Quorvane/Quorvane.ini"
speech="$work/sound/speech/tester"
start_program "$build/src/ui/qt/quorvane" "$speech/LINE.ACM" "$speech/LINE.LIP"
open_editor
xdotool mousemove --window "$editor" 330 300 click 1      # the cursor, on the waveform
sleep 1
import -window root docs/editor-head.png
