#!/usr/bin/env bash
# Sending a message with a large attachment (2 GiB by default, a sparse file) to a local server
# that keeps nothing (bench/discard_smtp.py): the sending component beside curl's command line
# sending the same message, which the component's builder wrote to a file first.
#
# Prints, for the component (smtp_bench memory: the attachment is read as it goes), the resident
# memory before the send, its high-water mark after it and their difference, and the time of the
# send; for curl --upload-file, the time of its transfer (%{time_total}) and, where GNU time is
# installed, its peak resident memory. Needs about 1.4 times the attachment's size free on the
# disk for the written message. Builds nothing: build the smtp_bench target first.
# Usage: bench/smtp_large.sh [build folder] [attachment size for truncate -s] [runs]
set -euo pipefail

source "$(dirname "$0")/smtp_common.sh"
size=${2:-2G}
runs=${3:-3}
start_server "$here/discard_smtp.py" "$work/accepted"

truncate -s "$size" "$work/attachment.jpg"
bytes=$("$bench" message "$work")
echo "attachment $size (sparse), message $bytes bytes; $runs runs each"

for run in $(seq "$runs"); do
    read -r idle peak micros < <("$bench" memory "127.0.0.1:$port" "$work")
    awk -v i="$idle" -v p="$peak" -v u="$micros" -v r="$run" 'BEGIN {
        printf "run %d  component: %.1f s, memory %.1f MiB before, %.1f MiB peak (+%.1f MiB)\n",
            r, u / 1e6, i / 1024, p / 1024, (p - i) / 1024 }'
    curl_args=(-sS --url "smtp://127.0.0.1:$port" --mail-from taro@example.jp
        --mail-rcpt hanako@example.jp --upload-file "$work/prepared.eml" -w '%{time_total}\n')
    if [ -x /usr/bin/time ]; then
        seconds=$(/usr/bin/time -f '%M' -o "$work/curl.kib" curl "${curl_args[@]}")
        awk -v s="$seconds" -v k="$(cat "$work/curl.kib")" -v r="$run" \
            'BEGIN { printf "run %d  curl:      %.1f s, memory %.1f MiB peak\n", r, s, k / 1024 }'
    else
        seconds=$(curl "${curl_args[@]}")
        awk -v s="$seconds" -v r="$run" 'BEGIN { printf "run %d  curl:      %.1f s\n", r, s }'
    fi
done
echo "the server counted: $(sort -u "$work/accepted" | tr '\n' ' ')bytes"
