#pragma once

// The scan paths' entry points, one source file each; spin_scan.cpp and run.cpp choose
// among them.

#include <cstdint>
#include <span>

#include "sim/random_source.h"
#include "sim/run.h"
#include "sim/spin_scan.h"

namespace zetpa {

scan_result scan_spins_portable(std::uint32_t state, std::int32_t threshold,
                                std::uint64_t max_spins);
void vector_raw_draws_portable(std::uint32_t state, std::span<std::uint16_t> out);
void simulate_run_portable(const run_limits& limits, random_source& rng, run_events& events);

#if defined(__x86_64__)
scan_result scan_spins_avx2(std::uint32_t state, std::int32_t threshold, std::uint64_t max_spins);
void vector_raw_draws_avx2(std::uint32_t state, std::span<std::uint16_t> out);
void simulate_run_avx2(const run_limits& limits, random_source& rng, run_events& events);

scan_result scan_spins_avx512(std::uint32_t state, std::int32_t threshold,
                              std::uint64_t max_spins);
void vector_raw_draws_avx512(std::uint32_t state, std::span<std::uint16_t> out);
void simulate_run_avx512(const run_limits& limits, random_source& rng, run_events& events);
#endif

}  // namespace zetpa
