#!/usr/bin/env bash
# The real program on a virtual X display: a letter typed into the main window survives kill -9
# one second after the last key, comes back into the window at the next start, and what is typed
# then is kept by the orderly end that SIGTERM starts.
# Usage: draft_after_kill.sh <fumikura executable> [screenshot.png]
set -euo pipefail

body() {
    /usr/bin/python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["body"])' \
        "$XDG_DATA_HOME/fumikura/Drafts/draft.json"
}
main_window() {
    local best=0 area window
    for window in $(xdotool search --onlyvisible --pid "$1" --name '^Fumikura$'); do
        eval "$(xdotool getwindowgeometry --shell "$window")"
        area=$((WIDTH * HEIGHT))
        if [ "$area" -gt "$best" ]; then
            best=$area
            echo "$window" >"$XDG_RUNTIME_DIR/main-window"
        fi
    done
    cat "$XDG_RUNTIME_DIR/main-window"
}
# Starts the program and clicks into the body; prints the process id.
start() {
    "$program" >>"$XDG_RUNTIME_DIR/log" 2>&1 &
    local pid=$!
    timeout 20 xdotool search --sync --onlyvisible --name '^Fumikura$' >/dev/null
    # The splash closes by itself; the main window is the largest window captioned Fumikura (a
    # notice may carry the caption too). Its body (RichTextBox1) takes the click.
    sleep 2
    local window
    window=$(main_window "$pid")
    xdotool mousemove --window "$window" 200 280 click 1
    xdotool key ctrl+End
    echo "$pid"
}

inner() {
    local pid
    pid=$(start)
    xdotool type --delay 30 'Unsent line, kept'
    sleep 1
    kill -KILL "$pid"
    wait "$pid" 2>/dev/null || true
    local kept
    kept=$(body)
    if [ "$kept" != 'Unsent line, kept' ]; then
        echo "after kill -9 the draft holds '$kept'" >&2
        return 1
    fi

    pid=$(start)
    xdotool type --delay 30 ' and more'
    [ -z "$screenshot" ] || import -window root "$screenshot"
    sleep 0.2 # the keys are handled, and the pause after them has not yet run out
    kill -TERM "$pid"
    if ! timeout 10 tail --pid="$pid" -f /dev/null; then
        echo "SIGTERM did not end the program" >&2
        return 1
    fi
    kept=$(body)
    if [ "$kept" != 'Unsent line, kept and more' ]; then
        echo "the restored body with what was typed after is '$kept'" >&2
        return 1
    fi
    echo "the draft survived kill -9, came back, and SIGTERM kept what followed"
}
if [ "${1:-}" = --on-display ]; then
    shift
    program=$1
    screenshot=${2:-}
    [ -z "$screenshot" ] || mkdir -p "$(dirname "$screenshot")"
    inner
    exit
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/run
mkdir -m 700 -p "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS
xvfb-run -a -s "-screen 0 1024x768x24" "$0" --on-display "$@"
