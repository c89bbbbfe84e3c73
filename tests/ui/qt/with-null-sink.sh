#!/bin/sh
# Runs a test with a private PulseAudio server whose one output is a null sink,
# so sound really goes out (into nothing) on machines without a sound card.
# Exits 77 (skipped) where pulseaudio is not installed.
set -eu
command -v pulseaudio >/dev/null 2>&1 || { echo "pulseaudio is not installed: skipped"; exit 77; }
dir=$(mktemp -d)
chmod 700 "$dir"
export XDG_RUNTIME_DIR="$dir"
export HOME="$dir"  # its cookie and state, never the user's
trap 'pulseaudio --kill >/dev/null 2>&1 || true; rm -rf "$dir"' EXIT
# It warns when run as root; that is harmless here.
if ! pulseaudio --daemonize=yes --exit-idle-time=-1 -n --load="module-null-sink sink_name=null" \
    --load=module-native-protocol-unix >"$dir/pulseaudio.log" 2>&1; then
    echo "the private PulseAudio server did not start:"
    cat "$dir/pulseaudio.log"
    exit 1
fi
i=0
while [ ! -S "$dir/pulse/native" ] && [ $i -lt 100 ]; do sleep 0.1; i=$((i + 1)); done
QUORVANE_EXPECT_AUDIO_OUTPUT=1 "$@"
