#include "sim/spin_scan.h"

#include "sim/spin_scan_paths.h"

namespace zetpa {
namespace {

#if defined(__x86_64__)
// The checks include the operating system's support for the wider registers. The walk's
// bit operations take BMI1 and BMI2, which every processor with AVX2 has.
bool has_bit_operations() {
    return __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2") &&
           __builtin_cpu_supports("popcnt");
}
bool has_avx512() {
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           has_bit_operations();
}
bool has_avx2() { return __builtin_cpu_supports("avx2") && has_bit_operations(); }
#endif
bool always() { return true; }

// The order is the order of choice: by speed as measured (README, Performance), not by
// the width of the vectors.
constexpr scan_path table[] = {
#if defined(ZETPA_WASM_SIMD)
    // Only the page's SIMD module has it, loaded where the browser validates its code.
    {"wasm-simd128", always, &wasm_simd_code},
#endif
#if defined(__x86_64__)
    {"avx512", has_avx512, &avx512_code},
    {"avx2", has_avx2, &avx2_code},
#endif
    {"portable", always, &portable_code},
};

}  // namespace

std::span<const scan_path> scan_paths() { return table; }

const scan_path& chosen_scan_path() {
    static const scan_path& chosen = []() -> const scan_path& {
        for (const scan_path& path : table)
            if (path.available()) return path;
        return table[std::size(table) - 1];
    }();
    return chosen;
}

void simulate_run(const run_limits& limits, random_source& rng, run_events& events) {
    chosen_scan_path().run(limits, rng, events);
}

}  // namespace zetpa
