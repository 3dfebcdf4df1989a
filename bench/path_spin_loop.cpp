// zetpa built around one scan path of the table, named when the program is built
// (ZETPA_BENCH_PATH_CODE, one program per path), for whole-process comparisons of the paths
// on one machine: zetpa itself runs the first path that the processor can run. A path the
// processor cannot run ends the program before its first spin.

#include <cstdio>
#include <cstdlib>

#include "sim/run.h"
#include "sim/spin_scan_paths.h"

#ifndef ZETPA_BENCH_PATH_CODE
#error "define ZETPA_BENCH_PATH_CODE as the path's code, for instance avx2_code"
#endif

namespace zetpa {
namespace {

// The instruction sets each path needs, as the table checks them (sim/spin_scan.cpp).
bool processor_runs_path() {
#if defined(__x86_64__)
    const bool bits = __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2") &&
                      __builtin_cpu_supports("popcnt");
    const scan_path_code* code = &ZETPA_BENCH_PATH_CODE;
    if (code == &avx512_code)
        return bits && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
    if (code == &avx2_code) return bits && __builtin_cpu_supports("avx2");
#endif
    return true;
}

}  // namespace

void simulate_run(const run_limits& limits, random_source& rng, run_events& events) {
    if (!processor_runs_path()) {
        std::fputs("this processor cannot run the scan path of this program\n", stderr);
        std::abort();
    }
    ZETPA_BENCH_PATH_CODE.run(limits, rng, events);
}

}  // namespace zetpa
