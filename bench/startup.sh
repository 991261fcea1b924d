#!/usr/bin/env bash
# Start-up time and idle memory of Fumikura beside the floor (a Qt Widgets program that shows one
# empty window of the same size) and the floor with one caption and one edit box, all measured
# from outside on a private Xvfb display.
# Usage: bench/startup.sh [build folder] [runs]
set -euo pipefail

measure() {
    # One discarded run first, so that both programs start from a warm file cache.
    "$build/bench/startup_harness" 1 1 "$@" >/dev/null
    "$build/bench/startup_harness" "$runs" 3 "$@" | tail -n 1
}

if [ "${1:-}" = --on-display ]; then
    build=$2 runs=$3
    echo "floor:           $(measure "$build/bench/floor")"
    echo "floor with text: $(measure "$build/bench/floor" --text)"
    echo "fumikura:        $(measure "$build/fumikura")"
    exit
fi

build=$(realpath "${1:-build}")
runs=${2:-20}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/run
mkdir -m 700 -p "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM
xvfb-run -a -s "-screen 0 1024x768x24" "$(realpath "$0")" --on-display "$build" "$runs"
