#!/usr/bin/env bash
# Speed of the letter proofreading: fumikura-proofread on about 1 MB of letter lines (the tuning
# part of the proofreading evaluation set, repeated), beside MeCab's own command line analysing
# the same text, each run as a program from start to end (start-up and the dictionary's loading
# counted for both). Prints the median of several runs and the time per line, which is the time
# an editor spends re-checking one changed paragraph.
# Usage: bench/proofread_throughput.sh [build folder] [runs]
set -euo pipefail

build=$(realpath "${1:-build}")
runs=${2:-5}
here=$(dirname "$(realpath "$0")")
dictionary=/var/lib/mecab/dic/ipadic-utf8
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

grep -v '^#' "$here/../proofread/eval/lines.tsv" | cut -f2 >"$work/lines"
while [ "$(stat -c %s "$work/text" 2>/dev/null || echo 0)" -lt 1048576 ]; do
    cat "$work/lines" >>"$work/text"
done
lines=$(wc -l <"$work/text")
echo "text: $(stat -c %s "$work/text") bytes, $lines lines"

# median(): the median wall time of `runs` runs of a command reading the text.
source "$(dirname "$(realpath "$0")")/median.sh"

mecab=$(median mecab -r /dev/null -d "$dictionary")
ours=$(median "$build/reading/fumikura-proofread" --today 2025-06-15)
echo "MeCab, default output: ${mecab} ms"
echo "fumikura-proofread:    ${ours} ms"
awk -v o="$ours" -v m="$mecab" -v n="$lines" \
    'BEGIN { printf "ratio to MeCab: %.2f; per line: %.1f µs\n", o / m, 1000 * o / n }'
