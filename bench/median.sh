# Sourced by the benchmarks that time a command line on a text: median() prints the median wall
# time in milliseconds of `runs` runs of a command reading the file "$work/text" (both variables
# set by the caller), after one run that warms the file cache.
median() {
    local times=()
    "$@" <"$work/text" >/dev/null
    for _ in $(seq "$runs"); do
        local start end
        start=$(date +%s%N)
        "$@" <"$work/text" >/dev/null
        end=$(date +%s%N)
        times+=($(((end - start) / 1000000)))
    done
    printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p"
}
