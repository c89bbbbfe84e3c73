#!/usr/bin/env bash
# Retakes docs/preview.png: quorvane-cli preview on the tests' synthetic head
# (no game art): one frame in the middle of each of its nine phonemes, 0.2
# seconds apart, in a 3 x 3 grid (head frames 0 to 8).
# Needs a build with the benchmarks (cmake --preset nogui -DQUORVANE_BUILD_BENCH=ON)
# and ffmpeg.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/nogui}
cmake --build "$build" -j2 --target quorvane-cli make_synthetic_game
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bench/gamedata/make_synthetic_game" "$work" fallout2
"$build/src/cli/quorvane-cli" preview "$work/sound/speech/tester/LINE.LIP" --game "$work/game" -o "$work/frames"
ffmpeg -v error -y -framerate 25 -i "$work/frames/%05d.png" -vf "select='not(mod(n-3\,5))',tile=3x3" \
  -frames:v 1 docs/preview.png
