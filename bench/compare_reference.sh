#!/usr/bin/env bash
# The spin core against a plain spin-by-spin loop built apart from the project (REFERENCE,
# a program called as `REFERENCE SEED SPINS 0` that makes the same run spin by spin), as
# whole processes: `zetpa -p -sS -n2147483647 -b` against `REFERENCE S 2147483647 0` for
# S = 1 and 40961. zetpa runs the path the processor runs fastest; each of the programs
# bench/zetpa_path_* runs one path of the table, for the paths this processor can run.
#
# CPU time (user + system) of each whole process, from wait4's resource usage
# (bench/zetpa_cpu_time), the two in turn, A B A B ..., PAIRS pairs after one warm-up run
# of each; prints every pair, each program's median, and the median of the pairs' ratios
# (REFERENCE / zetpa), with the processor and the load average before and after.
#
#   bench/compare_reference.sh BUILD_DIR REFERENCE [PAIRS] [SEED...]
#   bench/compare_reference.sh build/release ../reference 7
#
# CPU=N pins both programs to processor N (taskset); PATHS="avx2 portable" chooses the
# per-path programs (default: every one built that this processor can run; PATHS= none).
set -euo pipefail

build=${1:?build directory}
reference=${2:?reference program}
pairs=${3:-7}
shift $(($# < 3 ? $# : 3))
seeds=("$@")
((${#seeds[@]})) || seeds=(1 40961)
[[ $pairs =~ ^[1-9][0-9]*$ ]] || { echo "PAIRS must be a positive whole number" >&2; exit 1; }

timer="$build/bench/zetpa_cpu_time"
for binary in "$timer" "$build/zetpa" "$reference"; do
    [[ -x $binary ]] || { echo "missing $binary (cmake --build $build --target benchmarks)" >&2; exit 1; }
done
pin=()
if [[ -n ${CPU:-} ]]; then pin=(taskset -c "$CPU"); fi

flags=$(grep -m1 '^flags' /proc/cpuinfo || true)
has() { [[ " $flags " == *" $1 "* ]]; }
runs_path() {
    case $1 in
        avx512) has avx512f && has avx512bw && has bmi2 ;;
        avx2) has avx2 && has bmi2 ;;
        *) true ;;
    esac
}
if [[ -v PATHS ]]; then read -ra paths <<<"$PATHS"; else paths=(avx512 avx2 portable); fi
programs=("$build/zetpa")
for path in "${paths[@]}"; do
    program="$build/bench/zetpa_path_$path"
    if [[ -x $program ]] && runs_path "$path"; then programs+=("$program"); fi
done

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
cpu() { "${pin[@]}" "$timer" "$@"; }

echo "processor: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//'), $(nproc) processors," \
    "avx512bw $(has avx512bw && echo yes || echo no), avx2 $(has avx2 && echo yes || echo no)${CPU:+, pinned to $CPU}"
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
for seed in "${seeds[@]}"; do
    for program in "${programs[@]}"; do
        fast_args=(-p "-s$seed" -n2147483647 -b)
        cpu "$program" "${fast_args[@]}" >/dev/null
        cpu "$reference" "$seed" 2147483647 0 >/dev/null
        fast=() plain=() ratios=()
        for ((i = 0; i < pairs; ++i)); do
            f=$(cpu "$program" "${fast_args[@]}")
            p=$(cpu "$reference" "$seed" 2147483647 0)
            fast+=("$f") plain+=("$p")
            ratios+=("$(awk -v f="$f" -v p="$p" 'BEGIN { printf "%.2f", p / f }')")
        done
        echo "$(basename "$program") ${fast_args[*]} against $(basename "$reference") $seed 2147483647 0, $pairs pairs:"
        echo "  fast CPU s:  ${fast[*]}  median $(printf '%s\n' "${fast[@]}" | median)"
        echo "  plain CPU s: ${plain[*]}  median $(printf '%s\n' "${plain[@]}" | median)"
        echo "  plain / fast: ${ratios[*]}  median $(printf '%s\n' "${ratios[@]}" | median)"
    done
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
