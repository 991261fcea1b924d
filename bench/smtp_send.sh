#!/usr/bin/env bash
# Sending a message of about 10 KB and one of about 10 MB to a local SMTP server that keeps
# nothing (bench/discard_smtp.py: faster and steadier than aiosmtpd, whose own time varied by a
# third from run to run and hid the client's): the sending component beside curl's command line
# sending the same message, which the component's builder prepared.
#
# The component runs as `smtp_bench send`: sendMail() with the attachment's path, which reads the
# file, builds the message and delivers it. Each run of either is its own process. Medians of:
#   process:    the whole process from start to exit, loading of shared libraries included;
#   first send: the time sendMail() takes in a new process, against curl's own %{time_total}
#               (which leaves out curl's set-up and its QUIT at the end; the first sendMail()
#               pays libcurl's and GMime's set-up and waits for the reply to QUIT);
#   later send: the same for the second sendMail() of a process (smtp_bench repeat), as in the
#               running program from its second message on.
# The runs of the three take turns, so that a change in the machine's load hits all alike.
# Builds nothing: build the smtp_bench target first.
# Usage: bench/smtp_send.sh [build folder] [runs]
set -euo pipefail

source "$(dirname "$0")/smtp_common.sh"
runs=${2:-15}
start_server "$here/discard_smtp.py" "$work/accepted"

now_us() { echo $(($(date +%s%N) / 1000)); }

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Each prints the microseconds of its send.
component() { "$bench" send "127.0.0.1:$port" "$1"; }
command_line() {
    curl -sS --url "smtp://127.0.0.1:$port" --mail-from taro@example.jp \
        --mail-rcpt hanako@example.jp --upload-file "$1/prepared.eml" -w '%{time_total}\n' |
        awk '{ printf "%d\n", $1 * 1000000 }'
}

# Runs `$1 $2` once: appends its send time to $2/$1.send and its process time to $2/$1.process.
measure() {
    local start end
    start=$(now_us)
    "$1" "$2" >>"$2/$1.send"
    end=$(now_us)
    echo $((end - start)) >>"$2/$1.process"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f ms vs %.1f ms = %.2fx", a / 1000, b / 1000, a / b }'; }

echo "medians of $runs runs each; component vs curl = ratio"
for size in 10240 10485760; do
    folder=$work/$size
    mkdir -p "$folder"
    bytes=$("$bench" prepare "$folder" "$size")
    component "$folder" >/dev/null # one discarded run of each, for a warm file cache
    command_line "$folder" >/dev/null
    for _ in $(seq "$runs"); do
        measure component "$folder"
        measure command_line "$folder"
        "$bench" repeat "127.0.0.1:$port" "$folder" 2 >>"$folder/component.again"
    done
    label=$([ "$size" -lt 1000000 ] && echo "10 KB" || echo "10 MB")
    echo "$label message ($bytes bytes)"
    curl_send=$(median <"$folder/command_line.send")
    echo "  process:    $(ratio "$(median <"$folder/component.process")" "$(median <"$folder/command_line.process")")"
    echo "  first send: $(ratio "$(median <"$folder/component.send")" "$curl_send")"
    echo "  later send: $(ratio "$(median <"$folder/component.again")" "$curl_send")"
done
