#!/usr/bin/env bash
# The dictionary look-up in its own program beside a lazily made in-process web view: the time
# from the click to the painted page (first look-up, and a second in the open window) and the
# resident memory of the main program idle, with the window open and after it closed.
# Usage: bench/dictionary_lookup.sh [build folder] [runs]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
runs=${2:-5}
cmake --build "$build" --target dictionary_lookup fumikura-dictionary >/dev/null
out=$(mktemp)
trap 'rm -f "$out"' EXIT
for _ in $(seq "$runs"); do
    for mode in inprocess program; do
        "$root/dictionary/tests/on-display.sh" "$build/bench/dictionary_lookup" "$mode" \
            "$build/fumikura-dictionary" 2>/dev/null | tail -n 1 >>"$out"
    done
done
python3 - "$out" <<'PY'
import statistics, sys
rows = [line.split() for line in open(sys.argv[1]) if line.strip()]
med = {}
for mode in ("inprocess", "program"):
    values = [list(map(float, r[1:])) for r in rows if r[0] == mode]
    med[mode] = [statistics.median(column) for column in zip(*values)]
    first, second, idle, main, total, closed = med[mode]
    print(f"{mode:9}  first {first:6.0f} ms  second {second:5.0f} ms  idle {idle/1024:5.0f} MiB"
          f"  open: main {main/1024:5.0f} MiB, all {total/1024:5.0f} MiB"
          f"  closed {closed/1024:5.0f} MiB ({closed/idle:.2f}x idle)   [{len(values)} runs]")
p, i = med["program"], med["inprocess"]
print(f"program / in-process: first look-up {p[0]/i[0]:.2f}x, second {p[1]/i[1]:.2f}x")
PY
