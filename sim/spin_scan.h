#pragma once

// Spins in bulk: the stretch of spins up to the next jackpot, found by classifying many
// raw draws at once instead of drawing them one by one.

#include <cstdint>
#include <span>

namespace zetpa {

/// Where a scan ended.
struct scan_result {
    std::uint32_t state = 0;  // generator state just after the last draw the spins consumed
    std::uint64_t spins = 0;  // spins made, the jackpot spin included
    bool jackpot = false;     // the last spin was a jackpot (its class is not drawn yet)
};

/// The ways of computing a scan; all give the same results.
enum class scan_path : std::uint8_t {
    portable,  // plain C++, any processor
    avx2,      // blocks of 64 draws in 16-bit lanes, x86-64 with AVX2
    avx512,    // blocks of 64 draws, x86-64 with AVX-512 F and BW
};

inline constexpr scan_path all_scan_paths[] = {scan_path::portable, scan_path::avx2,
                                               scan_path::avx512};

const char* scan_path_name(scan_path path);

/// Whether this build and this processor can run `path`.
bool scan_path_available(scan_path path);

/// The widest path available, chosen once per process.
scan_path widest_scan_path();

/// Spins from the generator state `state` with `threshold` (0..1183) as the jackpot
/// threshold, each spin drawing until a raw value below 31941 and being a jackpot when that
/// value mod 1183 is below `threshold`, until the first jackpot or `max_spins` (at least 1)
/// spins, whichever comes first. Consumes nothing after the last spin's draw.
scan_result scan_spins(scan_path path, std::uint32_t state, std::int32_t threshold,
                       std::uint64_t max_spins);

/// The raw draws that follow `state`, made by `path`'s own vector form of the generator;
/// as many as `out` holds.
void vector_raw_draws(scan_path path, std::uint32_t state, std::span<std::uint16_t> out);

}  // namespace zetpa
