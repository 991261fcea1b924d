#!/usr/bin/env bash
# Runs one fuzz target for a fixed number of executions, starting from its committed corpus: the
# bounded fuzz run of the tests. New inputs and crash files go to a fresh scratch folder, never
# into the committed corpus.
# Usage: run-bounded.sh FUZZER CORPUS SCRATCH RUNS [libFuzzer option ...]
set -euo pipefail
fuzzer=$1 corpus=$2 scratch=$3 runs=$4
shift 4
rm -rf "$scratch"
mkdir -p "$scratch/new" "$scratch/artifacts"
# -seed=1 starts every run with the same mutations, but runs still drift apart (libFuzzer also
# learns from the values the code compares, which differ between processes): a failing run prints
# its input in the log (as bytes and base64), to be replayed with "<target>_fuzzer <file>".
exec "$fuzzer" -runs="$runs" -seed=1 -print_final_stats=1 \
    -artifact_prefix="$scratch/artifacts/" "$@" "$scratch/new" "$corpus"
