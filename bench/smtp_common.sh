# What the sending benchmarks share; sourced by bench/smtp_*.sh after `set -euo pipefail`.
#
# Sets `here` (this folder), `bench` (smtp_bench in the build folder $1, by default ../build) and
# `work` (a temporary folder removed at exit), and defines start_server, which starts a local SMTP
# server script with its arguments, waits for its "PORT <n>" line and sets `port`; the server is
# killed at exit.

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=$(realpath "${1:-$here/../build}")
bench=$build/bench/smtp_bench
[ -x "$bench" ] || { echo "missing $bench: build the smtp_bench target first" >&2; exit 1; }

work=$(mktemp -d)
server_pid=
cleanup() {
    if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

start_server() {
    /usr/bin/python3 "$@" >"$work/port" 2>"$work/server.log" &
    server_pid=$!
    for _ in $(seq 100); do
        grep -q '^PORT ' "$work/port" 2>/dev/null && break
        sleep 0.1
    done
    port=$(awk '/^PORT/ {print $2}' "$work/port")
    [ -n "$port" ] || { echo "the mail server did not start" >&2; cat "$work/server.log" >&2; exit 1; }
}
