#!/usr/bin/env bash
# The web engine is loaded at the first dictionary look-up, never at start-up: the program does not
# link Qt WebEngine, and while it runs without a look-up, none of Qt WebEngine's or Qt Quick's
# libraries and not the web engine module is mapped into it.
# Usage: startup-maps.sh <fumikura executable>   (run on a display, see on-display.sh)
set -euo pipefail

program=$1
unwanted='libQt6WebEngine|libQt6Quick|libQt6Qml|fumikura_webengine'

if readelf -d "$program" | grep NEEDED | grep -E "$unwanted"; then
    echo "the program links the web engine" >&2
    exit 1
fi

work=$(mktemp -d)
XDG_DATA_HOME=$work "$program" &
pid=$!
trap 'kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
# Past the splash (1.5 s): the main window is up and idle.
sleep 4
kill -0 "$pid"
if grep -E "$unwanted" "/proc/$pid/maps"; then
    echo "the web engine is mapped before any look-up" >&2
    exit 1
fi
echo "no web engine library mapped at start-up ($(grep -c . "/proc/$pid/maps") mappings)"
