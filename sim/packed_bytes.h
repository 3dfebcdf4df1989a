#pragma once

// The classification of a draw as one signed byte, shared by the vector paths. Included
// by their source files after sim/spin_scan_blocks.h.
//
// The lanes keep 2 v for the draw's value v. One multiply, an add and an and turn 2 v into
// a word that says both what a spin needs, and packing two vectors of such words to bytes
// with signed saturation keeps both:
//
//   z = (upper half of 2 v * 28364 + 5120) & 0x83FF
//
// The upper half is v * 28364 / 2^15 rounded down, about 1024 v / 1183: its low ten bits
// are v's remainder mod 1183 scaled to ten bits, and its bits above them count the periods
// of 1183. The addend, a multiple of 1024, leaves the low bits as they are and carries into
// the sign bit exactly from the first discarded value, 31941 = 27 * 1183, on; the and keeps
// the sign and the fraction. As a signed byte, then, a discarded draw is negative, so the
// bytes' sign bits are the discarded draws, with no compare; an accepted draw's byte is its
// fraction (saturated at 127), below the limit of a threshold exactly when its remainder is
// below the threshold. As an unsigned byte a discarded draw is 128 or more, above both
// limits, so one unsigned compare gives the jackpots among the accepted draws. That holds
// with no margin, for this pair and for the thresholds 3 and 22 only: the check below goes
// through every value.

#include <algorithm>
#include <cstdint>

#include "sim/run_totals.h"

namespace zetpa {
namespace {

constexpr std::uint32_t packed_multiplier = 28364;
constexpr std::uint32_t packed_addend = 5120;
constexpr std::uint32_t packed_mask = 0x83FF;

/// The signed byte that classifies value `value`, as the lanes make it.
constexpr std::int32_t packed_byte(std::uint32_t value) {
    const std::uint32_t z = (((2 * value * packed_multiplier) >> 16) + packed_addend) & packed_mask;
    const std::int32_t word =
        z >= 0x8000 ? static_cast<std::int32_t>(z) - 0x10000 : static_cast<std::int32_t>(z);
    return std::clamp(word, -128, 127);
}

/// The bytes of the jackpots at `threshold` lie below this one: the byte of the smallest
/// value whose remainder is the threshold.
constexpr std::int32_t packed_limit(std::int32_t threshold) {
    return packed_byte(static_cast<std::uint32_t>(threshold));
}

constexpr bool packed_bytes_are_exact() {
    for (std::uint32_t value = 0; value < 32768; ++value) {
        const std::int32_t byte = packed_byte(value);
        const bool discarded = value >= static_cast<std::uint32_t>(spin_draw_limit);
        if ((byte < 0) != discarded) return false;
        // Read unsigned, as a byte compare without sign reads it.
        const auto unsigned_byte = static_cast<std::uint32_t>(byte & 0xFF);
        const auto r = static_cast<std::int32_t>(value % spin_draw_divisor);
        for (std::int32_t threshold : {normal_threshold, kakuhen_threshold}) {
            const auto limit = static_cast<std::uint32_t>(packed_limit(threshold));
            const bool jackpot = !discarded && r < threshold;
            if ((unsigned_byte < limit) != jackpot) return false;
            if (!discarded && (byte < packed_limit(threshold)) != (r < threshold)) return false;
        }
    }
    return true;
}
static_assert(packed_bytes_are_exact());

}  // namespace
}  // namespace zetpa
