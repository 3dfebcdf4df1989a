#pragma once

// The scan of spins in blocks of consecutive raw draws, shared by every scan path. Each
// path's source file defines ZETPA_SCAN_TARGET (the instruction set its functions are
// compiled for, or nothing) and a lane type, then includes this header.
//
// Why a block scan gives the plain loop's spins: between two jackpots the jackpot
// threshold does not change, and the draws form the fixed stream of the generator. A raw
// value of 31941 or more is discarded by the jackpot draw; any other value ends a spin,
// which is a jackpot when the value mod 1183 is below the threshold. So the spins up to
// the next jackpot are the accepted values of the stream up to the first accepted jackpot
// value, and the state after the last spin is the state after that value: the block only
// has to tell accepted and jackpot values apart and count them. Jump-ahead (random_source::
// stride) gives every lane its own state, so a block's draws need no chain of steps.
//
// Everything here has internal linkage: each path compiles it for its own instruction
// set, and a shared inline copy could let the linker run one path's code in another's place.

#include <array>
#include <bit>
#include <cstdint>

#include "sim/random_source.h"
#include "sim/run.h"
#include "sim/spin_scan.h"

#ifndef ZETPA_SCAN_TARGET
#error "define ZETPA_SCAN_TARGET before including this header"
#endif

namespace zetpa {
namespace {

// value / 1183 as (value * 7091) >> 23, exact for every 15-bit value: a 16-bit multiply's
// upper half and a shift, which vector units do on 16-bit lanes where they have no divide.
constexpr std::uint16_t quotient_multiplier = 7091;
constexpr int quotient_shift = 7;  // after the 16 of the upper half

constexpr bool quotient_is_exact() {
    for (std::uint32_t value = 0; value < 32768; ++value) {
        std::uint32_t quotient = ((value * quotient_multiplier) >> 16) >> quotient_shift;
        if (quotient != value / spin_draw_divisor) return false;
    }
    return true;
}
static_assert(quotient_is_exact());

/// The raw value of a state: bits 16 to 30.
constexpr std::uint32_t raw_value(std::uint32_t state) { return (state >> 16) & 0x7FFF; }

/// One block's classification: a bit per draw, in draw order; `jackpot` is set only where
/// `accepted` is.
struct block_masks {
    std::uint64_t accepted;
    std::uint64_t jackpot;
};

/// The lanes' start states: lane j holds the state after `first + j * step` draws.
template <std::size_t lanes>
struct lane_strides {
    std::array<std::uint32_t, lanes> multipliers{}, increments{};
};

template <std::size_t lanes>
constexpr lane_strides<lanes> strides_of(std::uint64_t first, std::uint64_t step) {
    lane_strides<lanes> s;
    for (std::size_t j = 0; j < lanes; ++j) {
        lcg_stride k = random_source::stride(first + j * step);
        s.multipliers[j] = k.multiplier;
        s.increments[j] = k.increment;
    }
    return s;
}

constexpr std::uint64_t draws_in(std::uint64_t mask) {
    return static_cast<std::uint64_t>(std::popcount(mask));
}

/// The block position of the `k`-th draw (k >= 1) marked in `mask`.
ZETPA_SCAN_TARGET inline int position_of(std::uint64_t mask, std::uint64_t k) {
    for (; k > 1; --k) mask &= mask - 1;
    return std::countr_zero(mask);
}

/// The block that ends a scan: its first jackpot, unless the spins left run out first.
template <class lanes>
ZETPA_SCAN_TARGET scan_result finish_in_block(const lanes& block, block_masks m,
                                              std::uint64_t spins, std::uint64_t max_spins) {
    const std::uint64_t left = max_spins - spins;
    // The jackpot's lowest bit minus one marks every draw before it.
    const std::uint64_t before = m.jackpot ? m.accepted & ((m.jackpot & -m.jackpot) - 1)
                                           : m.accepted;
    const std::uint64_t losing = draws_in(before);
    if (losing >= left) return {block.state_after(position_of(before, left)), max_spins, false};
    return {block.state_after(std::countr_zero(m.jackpot)), spins + losing + 1, true};
}

/// The scan of `scan_spins`, block by block.
///
/// A lane type provides `width` (draws a block, at most 64), a constructor from the state
/// before the block, `classify(threshold)`, `state_after(position)`, `next()` (the
/// following block) and `raw_values(out)`.
template <class lanes>
ZETPA_SCAN_TARGET scan_result scan_blocks(std::uint32_t state, std::int32_t threshold,
                                          std::uint64_t max_spins) {
    lanes block(state);
    std::uint64_t spins = 0;
    for (;;) {
        const block_masks m = block.classify(threshold);
        const std::uint64_t accepted = draws_in(m.accepted);
        if (m.jackpot != 0 || spins + accepted >= max_spins)
            return finish_in_block(block, m, spins, max_spins);
        spins += accepted;
        block.next();
    }
}

/// The raw draws after `state`, block by block, for `vector_raw_draws`.
template <class lanes>
ZETPA_SCAN_TARGET void raw_draws_of_blocks(std::uint32_t state, std::uint16_t* out,
                                           std::size_t count) {
    lanes block(state);  // not const: a lane type may draw as it goes
    for (std::size_t done = 0; done + lanes::width <= count; done += lanes::width) {
        block.raw_values(out + done);
        block.next();
    }
}

}  // namespace
}  // namespace zetpa
