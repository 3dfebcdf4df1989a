#include "sim/spin_scan.h"

#include "sim/spin_scan_paths.h"

namespace zetpa {

const char* scan_path_name(scan_path path) {
    switch (path) {
        case scan_path::avx2: return "avx2";
        case scan_path::avx512: return "avx512";
        case scan_path::portable: break;
    }
    return "portable";
}

bool scan_path_available(scan_path path) {
    switch (path) {
        case scan_path::portable: return true;
#if defined(__x86_64__)
        // The checks include the operating system's support for the wider registers.
        case scan_path::avx2:
            return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
        case scan_path::avx512:
            return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                   __builtin_cpu_supports("popcnt");
#else
        case scan_path::avx2:
        case scan_path::avx512: break;
#endif
    }
    return false;
}

scan_path widest_scan_path() {
    static const scan_path widest = scan_path_available(scan_path::avx512) ? scan_path::avx512
                                    : scan_path_available(scan_path::avx2) ? scan_path::avx2
                                                                            : scan_path::portable;
    return widest;
}

scan_result scan_spins(scan_path path, std::uint32_t state, std::int32_t threshold,
                       std::uint64_t max_spins) {
    switch (path) {
#if defined(__x86_64__)
        case scan_path::avx2: return scan_spins_avx2(state, threshold, max_spins);
        case scan_path::avx512: return scan_spins_avx512(state, threshold, max_spins);
#endif
        default: return scan_spins_portable(state, threshold, max_spins);
    }
}

void vector_raw_draws(scan_path path, std::uint32_t state, std::span<std::uint16_t> out) {
    switch (path) {
#if defined(__x86_64__)
        case scan_path::avx2: return vector_raw_draws_avx2(state, out);
        case scan_path::avx512: return vector_raw_draws_avx512(state, out);
#endif
        default: return vector_raw_draws_portable(state, out);
    }
}

}  // namespace zetpa
