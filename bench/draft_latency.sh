#!/usr/bin/env bash
# Key-to-screen latency of the main window with a 1 MB body, with and without the draft kept, on a
# private Xvfb display.
# Usage: bench/draft_latency.sh [build folder] [keys with each setting] [body MB]
set -euo pipefail
build=$(realpath "${1:-build}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/run
mkdir -m 700 -p "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM
xvfb-run -a -s "-screen 0 1024x768x24" "$build/bench/draft_latency" "${2:-120}" "${3:-1}"
