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

#include <algorithm>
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

// Whether a value's remainder mod 1183 is below a threshold, with one 16-bit multiply
// and no divide, which vector units do on 16-bit lanes: the upper half of
// 2 * value * 56728 (56728 = ceil(2^26 / 1183)) is 2048 * (value / 1183) plus the
// remainder r scaled to eleven bits, rounded down with an error below a third, so its low
// eleven bits lie between floor(2048 r / 1183) and the next such step. They are below
// fraction_limit(threshold) exactly when r is below the threshold, for every threshold.
constexpr std::uint16_t fraction_multiplier = 56728;
constexpr std::uint32_t fraction_mask = 2047;

constexpr std::uint32_t remainder_fraction(std::uint32_t value) {
    return ((2 * value * fraction_multiplier) >> 16) & fraction_mask;
}

constexpr std::int32_t fraction_limit(std::int32_t threshold) {
    return (static_cast<std::int32_t>(fraction_mask) + 1) * threshold / spin_draw_divisor;
}

constexpr bool fraction_is_exact() {
    for (std::uint32_t value = 0; value < static_cast<std::uint32_t>(spin_draw_limit); ++value) {
        const auto r = static_cast<std::int32_t>(value % spin_draw_divisor);
        const auto fraction = static_cast<std::int32_t>(remainder_fraction(value));
        if (fraction < fraction_limit(r) || fraction >= fraction_limit(r + 1)) return false;
    }
    return true;
}
static_assert(fraction_is_exact());

/// The raw value of a state: bits 16 to 30.
constexpr std::uint32_t raw_value(std::uint32_t state) { return (state >> 16) & 0x7FFF; }

/// One block's classification: a bit per draw, in draw order; `jackpot` is set only where
/// `accepted` is.
struct block_masks {
    std::uint64_t accepted;
    std::uint64_t jackpot;
};

/// A block's classification for a run, whose threshold is always the normal or the
/// kakuhen one: both, so that a jackpot that changes the threshold needs no new one.
struct run_masks {
    std::uint64_t accepted;
    std::uint64_t jackpot[2];  // at the normal threshold, then at the kakuhen threshold

    /// The jackpot mask for `threshold`.
    static constexpr int index_of(std::int32_t threshold) {
        return threshold == kakuhen_threshold ? 1 : 0;
    }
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

/// The state `draws` draws after `before`, through a table of the strides 0, 1, 2, ...
template <std::size_t n>
constexpr std::uint32_t state_after_draws(const lane_strides<n>& strides, std::uint32_t before,
                                          int draws) {
    const auto j = static_cast<std::size_t>(draws);
    return before * strides.multipliers[j] + strides.increments[j];
}

/// Where the first block for the draws after a state begins: at the state before it, and
/// how many draws before the state that is (`lead`, below the lane type's width).
struct block_start {
    std::uint32_t state;
    int lead;
};

/// A lane type that begins blocks only at some states gives `lead(state)`; the others
/// begin a block at any state.
template <class lanes>
ZETPA_SCAN_TARGET block_start first_block(std::uint32_t state) {
    if constexpr (requires { lanes::lead(state); }) {
        const int lead = lanes::lead(state);
        const std::uint64_t back = (std::uint64_t{1} << 32) - static_cast<std::uint64_t>(lead);
        return {random_source::stride(back).apply(state), lead};
    } else {
        return {state, 0};
    }
}

/// The scan of `scan_spins`, block by block.
///
/// A lane type provides `width` (draws a block, at most 64), a constructor from the state
/// before the block, `classify(threshold)`, `next()` (the following block) and
/// `raw_values(out)`, and may give `lead` (first_block); the walk of a run also needs
/// `classify_run()`. States after a draw come from the state before its block, which the
/// scan keeps itself.
template <class lanes>
ZETPA_SCAN_TARGET scan_result scan_blocks(std::uint32_t state, std::int32_t threshold,
                                          std::uint64_t max_spins) {
    static constexpr auto within = strides_of<static_cast<std::size_t>(lanes::width) + 1>(0, 1);
    static constexpr lcg_stride block_stride = random_source::stride(lanes::width);
    const block_start first = first_block<lanes>(state);
    state = first.state;
    lanes block(state);
    // The draws of the first block before the scan's first draw are none of its own.
    std::uint64_t open = ~std::uint64_t{0} << first.lead;
    std::uint64_t spins = 0;
    for (;;) {
        block_masks m = block.classify(threshold);
        m.accepted &= open;
        m.jackpot &= open;
        open = ~std::uint64_t{0};
        const std::uint64_t accepted = draws_in(m.accepted);
        if (m.jackpot != 0 || spins + accepted >= max_spins) {
            // The block that ends the scan: its first jackpot, unless the spins left run
            // out first. The jackpot's lowest bit minus one marks every draw before it.
            const std::uint64_t left = max_spins - spins;
            const std::uint64_t before =
                m.jackpot ? m.accepted & ((m.jackpot & -m.jackpot) - 1) : m.accepted;
            const std::uint64_t losing = draws_in(before);
            if (losing >= left)
                return {state_after_draws(within, state, position_of(before, left) + 1), max_spins,
                        false};
            return {state_after_draws(within, state, std::countr_zero(m.jackpot) + 1),
                    spins + losing + 1, true};
        }
        spins += accepted;
        state = block_stride.apply(state);
        block.next();
    }
}

/// The `count` raw draws after `state`, block by block, for `vector_raw_draws`.
template <class lanes>
ZETPA_SCAN_TARGET void raw_draws_of_blocks(std::uint32_t state, std::uint16_t* out,
                                           std::size_t count) {
    const block_start first = first_block<lanes>(state);
    lanes block(first.state);  // not const: a lane type may draw as it goes
    std::array<std::uint16_t, static_cast<std::size_t>(lanes::width)> values;
    auto skip = static_cast<std::size_t>(first.lead);
    for (std::size_t done = 0; done < count; skip = 0) {
        block.raw_values(values.data());
        const std::size_t n = std::min(values.size() - skip, count - done);
        std::copy_n(values.begin() + static_cast<std::ptrdiff_t>(skip), n, out + done);
        done += n;
        block.next();
    }
}

}  // namespace
}  // namespace zetpa
