#!/usr/bin/env bash
# The whole survey against a plain loop, by one of two yardsticks; each run's output is
# thrown away, and the load of the machine is printed before and after.
#
#   bench/compare_survey.sh BUILD_DIR RUNS [zetpa-survey arguments...]
#     The project's own yardstick: wall-clock time of zetpa-survey on every core against
#     zetpa_survey_plain (the same program with the plain spin loop) on one thread, in
#     turn, RUNS times each; the medians and their ratio.
#
#   bench/compare_survey.sh BUILD_DIR RUNS --survey-ref PROGRAM
#     The shared yardstick: `zetpa-survey --csv /dev/null` at its default limits on every
#     core, wall-clock time, the best of RUNS (at least 2), against the CPU time on one
#     core of a plain C loop over every seed, PROGRAM (built from survey_ref.c with
#     gcc -O2) given `0 65535 100000 -1`, the best of RUNS; in turn.
#
#   bench/compare_survey.sh build/release 3
#   bench/compare_survey.sh build/release 5 --survey-ref /tmp/survey_ref
set -euo pipefail

build=${1:?build directory}
runs=${2:?number of runs}
shift 2
fast="$build/zetpa-survey"
survey_ref=
if [[ ${1:-} == --survey-ref ]]; then
    survey_ref=${2:?survey_ref program}
    (($# == 2)) || { echo "--survey-ref compares the default limits only" >&2; exit 2; }
    [[ -x $survey_ref ]] || { echo "missing $survey_ref" >&2; exit 1; }
    ((runs >= 2)) || runs=2
    plain=$fast  # only the survey is needed
else
    plain="$build/bench/zetpa_survey_plain"
fi
source "$(dirname "$0")/compare_common.sh"
[[ -z $survey_ref || -x /usr/bin/time ]] || { echo "needs GNU time (Debian: apt-get install time)" >&2; exit 1; }

errors=$(mktemp)
trap 'rm -f "$errors" "$errors.time"' EXIT
# Wall-clock seconds of one run of "$@" (the CPU seconds, user and system, with
# --cpu first); a failed run ends the comparison.
timed() {
    local cpu=0 start end status=0
    [[ $1 == --cpu ]] && { cpu=1; shift; }
    start=$EPOCHREALTIME
    if ((cpu)); then
        /usr/bin/time -o "$errors.time" -f "%U %S" "$@" >/dev/null 2>"$errors" || status=$?
    else
        "$@" >/dev/null 2>"$errors" || status=$?
    fi
    end=$EPOCHREALTIME
    if ((status != 0)); then
        echo "failed with status $status: $*" >&2
        cat "$errors" >&2
        return 1
    fi
    if ((cpu)); then
        awk '{ printf "%.3f\n", $1 + $2 }' "$errors.time"
    else
        awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f\n", e - s }'
    fi
}
best() { sort -n | head -1; }

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores"
echo "processor: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //')$(grep -qw avx512bw /proc/cpuinfo && echo ', avx512bw')"
fast_times=() plain_times=()
for ((i = 0; i < runs; ++i)); do
    # A command substitution's status is lost inside an array assignment: take it first.
    if [[ -n $survey_ref ]]; then
        t=$(timed "$fast" --csv /dev/null) || exit 1
        fast_times+=("$t")
        t=$(timed --cpu "$survey_ref" 0 65535 100000 -1) || exit 1
        plain_times+=("$t")
    else
        t=$(timed "$fast" "$@") || exit 1
        fast_times+=("$t")
        t=$(timed "$plain" --threads 1 "$@") || exit 1
        plain_times+=("$t")
    fi
done
if [[ -n $survey_ref ]]; then
    fast_best=$(printf '%s\n' "${fast_times[@]}" | best)
    plain_best=$(printf '%s\n' "${plain_times[@]}" | best)
    echo "yardstick: survey_ref.c's plain loop, CPU time on one core, against zetpa-survey's wall time"
    echo "zetpa-survey --csv /dev/null (default limits, every core)"
    echo "  zetpa-survey             wall s: ${fast_times[*]}  best $fast_best"
    echo "  survey_ref 0 65535 100000 -1  CPU s: ${plain_times[*]}  best $plain_best"
    awk -v f="$fast_best" -v p="$plain_best" 'BEGIN { if (f > 0) printf "  survey_ref / zetpa-survey: %.1f\n", p / f }'
else
    fast_median=$(printf '%s\n' "${fast_times[@]}" | median)
    plain_median=$(printf '%s\n' "${plain_times[@]}" | median)
    echo "yardstick: zetpa_survey_plain, the same program with the plain spin loop, wall time on one thread"
    echo "zetpa-survey $*"
    echo "  all cores, fast loop  wall s: ${fast_times[*]}  median $fast_median"
    echo "  one core, plain loop  wall s: ${plain_times[*]}  median $plain_median"
    awk -v f="$fast_median" -v p="$plain_median" 'BEGIN { if (f > 0) printf "  plain / fast: %.1f\n", p / f }'
fi
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
