#pragma once

// The machine's odds on a truly random source, derived from the draws' constants: both
// draws are exactly uniform (each limit a multiple of its divisor), so a spin is a
// jackpot with the chance threshold / divisor and a jackpot is a kakuhen jackpot with
// the chance 1 / divisor of the class draw.

#include <cstdint>

#include "sim/run_totals.h"

namespace zetpa::odds {

/// A spin's chance of a jackpot in normal mode (3/1183) and during kakuhen (22/1183).
inline constexpr double normal_chance = static_cast<double>(normal_threshold) / spin_draw_divisor;
inline constexpr double kakuhen_chance = static_cast<double>(kakuhen_threshold) / spin_draw_divisor;

/// A jackpot's chance of being a kakuhen jackpot (1/3): the class draw's value 0.
inline constexpr double kakuhen_share = 1.0 / class_draw_divisor;

namespace detail {

constexpr std::int64_t power(std::int64_t base, int exponent) {
    std::int64_t p = 1;
    for (int i = 0; i < exponent; ++i) p *= base;
    return p;
}

constexpr std::int64_t common_divisor(std::int64_t a, std::int64_t b) {
    while (b != 0) {
        std::int64_t r = a % b;
        a = b;
        b = r;
    }
    return a;
}

// Seen at its jackpots, the machine is in normal mode before a jackpot with the long-run
// chance (1 - 1/d)^g, d the class draw's divisor and g the jackpots a kakuhen jackpot
// grants (every kakuhen jackpot restarts the count of plain ones that ends kakuhen): 4/9.
// A wait for a jackpot lasts divisor / threshold spins on average in its mode, so the
// long-run spins per jackpot are, as a fraction in lowest terms,
//   divisor ((d-1)^g kakuhen_threshold + (d^g - (d-1)^g) normal_threshold)
//     / (d^g normal_threshold kakuhen_threshold) = 121849 / 594.
constexpr std::int64_t normal_waits = power(class_draw_divisor - 1, kakuhen_jackpots_granted);
constexpr std::int64_t all_waits = power(class_draw_divisor, kakuhen_jackpots_granted);
constexpr std::int64_t spins_numerator =
    spin_draw_divisor *
    (normal_waits * kakuhen_threshold + (all_waits - normal_waits) * normal_threshold);
constexpr std::int64_t spins_denominator = all_waits * normal_threshold * kakuhen_threshold;
constexpr std::int64_t spins_common = common_divisor(spins_numerator, spins_denominator);

}  // namespace detail

/// The long-run mean of spins per jackpot, 121849/594 (about 205.13), as one division of
/// its lowest terms, so that it is the double nearest to the fraction.
inline constexpr std::int64_t mean_spins_numerator = detail::spins_numerator / detail::spins_common;
inline constexpr std::int64_t mean_spins_denominator =
    detail::spins_denominator / detail::spins_common;
inline constexpr double mean_spins_per_jackpot =
    static_cast<double>(mean_spins_numerator) / static_cast<double>(mean_spins_denominator);

}  // namespace zetpa::odds
