#!/usr/bin/env bash
# The survey's two methods against each other: zetpa-survey --method path and --method
# direct with the same arguments, in turn, RUNS times each, output thrown away; prints
# each run's wall and CPU seconds and peak resident memory (GNU time), the medians, the
# ratios of the medians and the load of the machine before and after.
#
#   bench/compare_survey_methods.sh BUILD_DIR RUNS [zetpa-survey arguments...]
#   bench/compare_survey_methods.sh build/release 5 --spins 300000
set -euo pipefail

build=${1:?build directory}
runs=${2:?number of runs}
shift 2
survey="$build/zetpa-survey"
[[ -x $survey ]] || { echo "missing $survey: cmake --build --preset release" >&2; exit 1; }
[[ -x /usr/bin/time ]] || { echo "needs GNU time (Debian: apt-get install time)" >&2; exit 1; }
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

measures=$(mktemp)
trap 'rm -f "$measures"' EXIT
one() {  # appends "method wall cpu peak_kib" for one run of the survey by method $1
    local method=$1
    shift
    /usr/bin/time -o "$measures.run" -f "%e %U %S %M" "$survey" --method "$method" "$@" >/dev/null
    awk -v m="$method" '{ printf "%s %s %.2f %s\n", m, $1, $2 + $3, $4 }' "$measures.run" >>"$measures"
    rm -f "$measures.run"
}

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores"
for ((i = 0; i < runs; ++i)); do
    one path "$@"
    one direct "$@"
done
echo "zetpa-survey $*"
for method in path direct; do
    wall=$(awk -v m=$method '$1 == m { print $2 }' "$measures" | median)
    cpu=$(awk -v m=$method '$1 == m { print $3 }' "$measures" | median)
    peak=$(awk -v m=$method '$1 == m { print $4 }' "$measures" | median)
    echo "  $method  wall s: $(awk -v m=$method '$1 == m { printf "%s ", $2 }' "$measures") median $wall; CPU s median $cpu; peak KiB median $peak"
    eval "${method}_wall=$wall ${method}_cpu=$cpu"
done
awk -v pw="$path_wall" -v dw="$direct_wall" -v pc="$path_cpu" -v dc="$direct_cpu" \
    'BEGIN { if (dw > 0 && dc > 0) printf "  path / direct: wall %.2f, CPU %.2f\n", pw / dw, pc / dc }'
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
