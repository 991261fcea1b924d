#!/bin/sh
# Runs textlint with its Japanese fault rules (the preset's style rules are off, see
# .textlintrc.json) on the text files given, and prints its JSON report. Installs the pinned
# packages of package-lock.json first when node_modules is missing.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
if [ ! -x "$here/node_modules/.bin/textlint" ]; then
    (cd "$here" && npm ci --no-audit --no-fund >&2)
fi
# textlint exits 1 when it reports anything: that is a result, not a failure.
"$here/node_modules/.bin/textlint" --config "$here/.textlintrc.json" --format json "$@" || [ $? -eq 1 ]
