#!/usr/bin/env bash
# Whole-process CPU time (user + system) of zetpa against zetpa_plain, the same program
# with the plain spin loop: the two run in turn, RUNS times each after one warm-up run,
# output thrown away; prints the median of each and the ratio of the medians.
#
#   bench/compare_processes.sh BUILD_DIR RUNS [zetpa arguments...]
#   bench/compare_processes.sh build/release 5 -p -s1 -n2147483647 -b
#
# A run too short for the timer's 10 ms: REPEAT=N makes each timed sample N runs in a row
# (through one shell, the same for both programs) and prints CPU s per run.
#
#   REPEAT=100 bench/compare_processes.sh build/release 11 -p -s1
set -euo pipefail

build=${1:?build directory}
runs=${2:?number of runs}
shift 2
fast="$build/zetpa"
plain="$build/bench/zetpa_plain"
source "$(dirname "$0")/compare_common.sh"
[[ -x /usr/bin/time ]] || { echo "needs /usr/bin/time (Debian: apt-get install time)" >&2; exit 1; }

repeat=${REPEAT:-1}
[[ $repeat =~ ^[1-9][0-9]*$ ]] || { echo "REPEAT must be a positive whole number" >&2; exit 1; }

seconds() {  # CPU seconds of one run of "$@", averaged over $repeat runs in a row
    local out
    out=$(mktemp)
    /usr/bin/time -f "%U %S" -o "$out" \
        sh -c 'n=$1; shift; while [ "$n" -gt 0 ]; do "$@" || exit; n=$((n - 1)); done' \
        sh "$repeat" "$@" >/dev/null 2>&1
    awk -v n="$repeat" '{ printf (n > 1 ? "%.5f\n" : "%.3f\n"), ($1 + $2) / n }' "$out"
    rm -f "$out"
}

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
