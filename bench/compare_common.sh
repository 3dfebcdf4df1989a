# Sourced by the compare_*.sh scripts once they have set `build`, `fast` and `plain`:
# checks that both programs are built and gives the median of a column of numbers.

for binary in "$fast" "$plain"; do
    [[ -x $binary ]] || { echo "missing $binary: cmake --build $build --target benchmarks" >&2; exit 1; }
done

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
