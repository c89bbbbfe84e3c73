# Sourced by the screenshot scripts: a private X display with first-start
# settings, the program on it, the Lip Editor opened to fill the screen, and
# everything stopped and removed at exit. Set work (a scratch folder) first.

# start_display :N WIDTHxHEIGHT
start_display() {
    export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work" # never the user's own settings
    export DISPLAY=$1
    Xvfb "$DISPLAY" -screen 0 "$2x24" -nolisten tcp &
    xvfb=$!
    app=
    trap 'kill $app $xvfb 2>/dev/null; rm -rf "$work"' EXIT
    sleep 2
}

# start_program PROGRAM ARGS...: main is the main window afterwards.
start_program() {
    "$@" &
    app=$!
    sleep 3
    main=$(xdotool search --name '^Quorvane$' | head -1)
    xdotool windowfocus --sync "$main" || true
}

# open_editor: Ctrl+E in the main window; editor is its window afterwards.
open_editor() {
    xdotool key ctrl+e
    sleep 2
    editor=$(xdotool search --name 'Lip Editor' | head -1)
    xdotool windowmove "$editor" 0 0
    xdotool windowsize "$editor" 1366 768
    sleep 1
}
