#!/usr/bin/env bash
# Starts the real program on a virtual X display, as a user would, and checks that the splash and
# the main window appear, that the splash closes itself and that the program keeps running.
# Usage: smoke.sh <fumikura executable> [screenshot.png]
set -euo pipefail

inner() {
    "$program" &
    pid=$!
    trap 'kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true' EXIT

    # The main window, by its caption.
    if ! timeout 20 xdotool search --sync --onlyvisible --name '^Fumikura$' >/dev/null; then
        echo "the main window did not appear" >&2
        return 1
    fi
    local shown
    shown=$(xdotool search --onlyvisible --pid "$pid" | wc -l)
    if [ "$shown" -lt 2 ]; then
        echo "expected the splash and the main window, saw $shown window(s)" >&2
        return 1
    fi
    [ -z "$screenshot" ] || import -window root "${screenshot%.png}-splash.png"

    # The splash closes itself after 1.5 s; the main window stays.
    sleep 3
    shown=$(xdotool search --onlyvisible --pid "$pid" | wc -l)
    if [ "$shown" -ne 1 ]; then
        echo "expected only the main window after the splash, saw $shown window(s)" >&2
        return 1
    fi
    kill -0 "$pid" || { echo "the program is no longer running" >&2; return 1; }
    [ -z "$screenshot" ] || import -window root "$screenshot"

    if [ ! -d "$XDG_DATA_HOME/fumikura/drive_c/Program Files/Fumikura Ver.6" ]; then
        echo "the install folder was not created" >&2
        return 1
    fi
    echo "main window shown, splash closed, program running"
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
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
xvfb-run -a -s "-screen 0 1024x768x24" "$0" --on-display "$@"
