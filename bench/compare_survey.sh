#!/usr/bin/env bash
# Wall-clock time of the whole survey: zetpa-survey on every core against
# zetpa_survey_plain, the same program with the plain spin loop, on one thread. The two
# run in turn, RUNS times each, output thrown away; prints the median of each, the ratio
# of the medians and the load of the machine before and after.
#
#   bench/compare_survey.sh BUILD_DIR RUNS [zetpa-survey arguments...]
#   bench/compare_survey.sh build/release 3
set -euo pipefail

build=${1:?build directory}
runs=${2:?number of runs}
shift 2
fast="$build/zetpa-survey"
plain="$build/bench/zetpa_survey_plain"
source "$(dirname "$0")/compare_common.sh"

wall() {  # wall-clock seconds of one run of "$@"; a failed run ends the comparison
    local start end status=0
    start=$(date +%s.%N)
    "$@" >/dev/null 2>"$errors" || status=$?
    end=$(date +%s.%N)
    if ((status != 0)); then
        echo "failed with status $status: $*" >&2
        cat "$errors" >&2
        return 1
    fi
    awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f\n", e - s }'
}

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores"
errors=$(mktemp)
trap 'rm -f "$errors"' EXIT
fast_times=() plain_times=()
for ((i = 0; i < runs; ++i)); do
    # A command substitution's status is lost inside an array assignment: take it first.
    t=$(wall "$fast" "$@") || exit 1
    fast_times+=("$t")
    t=$(wall "$plain" --threads 1 "$@") || exit 1
    plain_times+=("$t")
done
fast_median=$(printf '%s\n' "${fast_times[@]}" | median)
plain_median=$(printf '%s\n' "${plain_times[@]}" | median)
echo "zetpa-survey $*"
echo "  all cores, fast loop  wall s: ${fast_times[*]}  median $fast_median"
echo "  one core, plain loop  wall s: ${plain_times[*]}  median $plain_median"
awk -v f="$fast_median" -v p="$plain_median" 'BEGIN { if (f > 0) printf "  plain / fast: %.1f\n", p / f }'
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
