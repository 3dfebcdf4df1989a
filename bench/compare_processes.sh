#!/usr/bin/env bash
# Whole-process CPU time (user + system) of zetpa against zetpa_plain, the same program
# with the plain spin loop: the two run in turn, RUNS times each after one warm-up run,
# output thrown away; prints the median of each and the ratio of the medians.
#
#   bench/compare_processes.sh BUILD_DIR RUNS [zetpa arguments...]
#   bench/compare_processes.sh build/release 5 -p -s1 -n2147483647 -b
set -euo pipefail

build=${1:?build directory}
runs=${2:?number of runs}
shift 2
fast="$build/zetpa"
plain="$build/bench/zetpa_plain"
for binary in "$fast" "$plain"; do
    [[ -x $binary ]] || { echo "missing $binary: cmake --build $build --target benchmarks" >&2; exit 1; }
done
[[ -x /usr/bin/time ]] || { echo "needs /usr/bin/time (Debian: apt-get install time)" >&2; exit 1; }

seconds() {  # CPU seconds of one run of "$@"
    local out
    out=$(mktemp)
    /usr/bin/time -f "%U %S" -o "$out" "$@" >/dev/null 2>&1
    awk '{ printf "%.3f\n", $1 + $2 }' "$out"
    rm -f "$out"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

seconds "$fast" "$@" >/dev/null
seconds "$plain" "$@" >/dev/null
fast_times=() plain_times=()
for ((i = 0; i < runs; ++i)); do
    fast_times+=("$(seconds "$fast" "$@")")
    plain_times+=("$(seconds "$plain" "$@")")
done
fast_median=$(printf '%s\n' "${fast_times[@]}" | median)
plain_median=$(printf '%s\n' "${plain_times[@]}" | median)
echo "zetpa $*"
echo "  fast  CPU s: ${fast_times[*]}  median $fast_median"
echo "  plain CPU s: ${plain_times[*]}  median $plain_median"
awk -v f="$fast_median" -v p="$plain_median" 'BEGIN { if (f > 0) printf "  plain / fast: %.1f\n", p / f; else print "  fast run below the timer resolution" }'
