#!/usr/bin/env bash
# Throughput of the reading conversion beside MeCab's own command line on the same 1 MB of
# everyday text (the evaluation set's texts, repeated), each run as a program from start to end:
# start-up and the dictionary's loading are counted for both. Prints the median of several runs.
# Usage: bench/lang_throughput.sh [build folder] [runs]
set -euo pipefail

build=$(realpath "${1:-build}")
runs=${2:-7}
here=$(dirname "$(realpath "$0")")
dictionary=/var/lib/mecab/dic/ipadic-utf8
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

grep -v '^#' "$here/../reading/eval/readings.tsv" | cut -f1 >"$work/lines"
while [ "$(stat -c %s "$work/text" 2>/dev/null || echo 0)" -lt 1048576 ]; do
    cat "$work/lines" >>"$work/text"
done
echo "text: $(stat -c %s "$work/text") bytes, $(wc -l <"$work/text") lines"

# median(): the median wall time of `runs` runs of a command reading the text.
source "$(dirname "$(realpath "$0")")/median.sh"

mecab_full=$(median mecab -r /dev/null -d "$dictionary")
mecab_yomi=$(median mecab -r /dev/null -d "$dictionary" -O yomi)
ours=$(median "$build/reading/fumikura-reading")
echo "MeCab, default output:  ${mecab_full} ms"
echo "MeCab, -O yomi:         ${mecab_yomi} ms"
echo "fumikura-reading:       ${ours} ms"
awk -v o="$ours" -v m="$mecab_full" -v y="$mecab_yomi" \
    'BEGIN { printf "ratio to MeCab default: %.2f, to -O yomi: %.2f\n", o / m, o / y }'
