#!/usr/bin/env bash
# Runs one fuzz target for longer than the bounded run of the tests, from its committed corpus.
# New inputs go to build-fuzz/fuzz/long/<target>/new, crash files to .../artifacts; the committed
# corpus is only read. The target's own libFuzzer options (fuzz/CMakeLists.txt) apply, and any
# further libFuzzer options may follow the time.
# Usage: scripts/fuzz.sh TARGET [SECONDS] [libFuzzer option ...]
#        scripts/fuzz.sh mime_message 3600 -jobs=2 -workers=2
# Targets: settings_file recipients mime_message dictionary_address reading_rules server_address
#          picture_header
set -euo pipefail
cd "$(dirname "$0")/.."
if (($# < 1)); then
    sed -n '2,9p' "$0" | sed 's/^# \{0,1\}//'
    exit 2
fi
target=$1
seconds=${2:-600}
shift $(($# >= 2 ? 2 : 1))

build=build-fuzz/fuzz
if [ ! -x "$build/${target}_fuzzer" ] || [ ! -d "fuzz/corpus/$target" ]; then
    cmake --preset fuzz >/dev/null
    cmake --build --preset fuzz
fi
if [ ! -x "$build/${target}_fuzzer" ]; then
    echo "No fuzz target \"$target\"; see fuzz/CMakeLists.txt" >&2
    exit 2
fi
mapfile -t options < <(grep -v '^$' "$build/$target.options" || true)
out=$build/long/$target
mkdir -p "$out/new" "$out/artifacts"
echo "Fuzzing $target for $seconds s; new inputs in $out/new, crash files in $out/artifacts"
exec "$build/${target}_fuzzer" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$out/artifacts/" "${options[@]}" "$@" "$out/new" "fuzz/corpus/$target"
