#!/usr/bin/env bash
# How long the user waits after pressing cancel in the middle of a send: `smtp_bench cancel`
# against a local SMTP server (aiosmtpd) that reads none of the message data for a minute, so that
# the send is stuck in the middle of a message of about 10 MB when the button is pressed. Prints
# the median and the longest of the times from the press to sendMail()'s return.
# Builds nothing: build the smtp_bench target first.
# Usage: bench/smtp_cancel.sh [build folder] [runs]
set -euo pipefail

source "$(dirname "$0")/smtp_common.sh"
runs=${2:-20}
start_server "$here/../smtp/tests/mail_server.py" --delay content=60

"$bench" prepare "$work" 10485760 >/dev/null
"$bench" cancel "127.0.0.1:$port" "$work" "$runs" >"$work/times"
sort -n "$work/times" | awk '{ v[NR] = $1 } END {
    m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "cancel in the middle of a 10 MB message, %d runs: median %.1f ms, longest %.1f ms\n", NR, m / 1000, v[NR] / 1000
}'
