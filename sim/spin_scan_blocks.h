#pragma once

// The classification of raw draws in blocks of 64, shared by the vector paths. Each of
// their source files defines ZETPA_SCAN_TARGET (the instruction set its functions are
// compiled for) and a lane type, then includes this header.
//
// Why blocks of draws give the plain loop's spins: between two jackpots the jackpot
// threshold does not change, and the draws form the fixed stream of the generator. A raw
// value of 31941 or more is discarded by the jackpot draw; any other value ends a spin,
// which is a jackpot when the value mod 1183 is below the threshold. So the spins up to
// the next jackpot are the accepted values of the stream up to the first accepted jackpot
// value, and the state after the last spin is the state after that value: the lanes only
// have to tell accepted and jackpot values apart, and the walk counts them. The state
// after any draw comes from a block's start by jump-ahead (random_source::stride), so
// nothing steps the generator draw by draw.
//
// Everything here has internal linkage: each path compiles it for its own instruction
// set, and a shared inline copy could let the linker run one path's code in another's place.

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <span>

#include "sim/random_source.h"
#include "sim/run_totals.h"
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

/// The maps of `first`, `first + step`, `first + 2 * step`, ... draws (random_source::
/// stride), entry j the map of `first + j * step` draws.
template <std::size_t n>
struct stride_table {
    std::array<std::uint32_t, n> multipliers{}, increments{};
};

template <std::size_t n>
constexpr stride_table<n> strides_of(std::uint64_t first, std::uint64_t step) {
    stride_table<n> s;
    for (std::size_t j = 0; j < n; ++j) {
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
    assert(k >= 1 && k <= static_cast<std::uint64_t>(std::popcount(mask)));
    for (; k > 1; --k) mask &= mask - 1;
    return std::countr_zero(mask);
}

/// The state `draws` draws after `before`, through a table of the strides 0, 1, 2, ...
template <std::size_t n>
constexpr std::uint32_t state_after_draws(const stride_table<n>& strides, std::uint32_t before,
                                          int draws) {
    const auto j = static_cast<std::size_t>(draws);
    assert(j < n);
    return before * strides.multipliers[j] + strides.increments[j];
}

/// Where the first block of the draws after a state begins: the state before the block,
/// and how many draws before the state that is.
struct block_start {
    std::uint32_t state;
    int lead;
};

/// What a vector path's lane type gives the walk: the draws of one block of 64 at a time.
/// Blocks begin only at some states; `lead(state)` is how many draws before `state` the
/// block that holds the draw after it begins (0 to 63), and the lanes are made from the
/// state before a block's first draw. `classify_run()` classifies the block held,
/// `next()` moves on to the following block, `raw_values(out)` writes the block's 64 raw
/// values (for tests). Lanes made by default hold no block until one is assigned to them.
template <class lanes>
concept block_lanes = std::semiregular<lanes> &&
    requires(lanes& held, const lanes& seen, std::uint32_t state, std::uint16_t* out) {
    requires lanes::width == block_draws;
    { lanes::lead(state) } -> std::same_as<int>;
    lanes(state);
    { seen.classify_run() } -> std::same_as<run_masks>;
    held.next();
    seen.raw_values(out);
};

/// Lanes that also mark, for each draw, whether its value would make a kakuhen jackpot as
/// the first raw value of a class draw, so that the walk knows a jackpot's class without
/// waiting for the state of its class draw.
template <class lanes>
concept marks_kakuhen_classes = block_lanes<lanes> && requires(const lanes& seen) {
    { seen.kakuhen_classes() } -> std::same_as<std::uint64_t>;
};

// A class draw's value v is kakuhen when it is below 30000 and a multiple of 3. The lanes
// keep w = 2 v, and w * 43691 (the inverse of 3 mod 2^16) mod 2^16 is w / 3 for a multiple
// of 3 and above 21845 for any other word: so it is below 20000 exactly for the kakuhen
// values, and 20000 less it, saturated at 0, is not 0 exactly for them, a word that signed
// saturation keeps not 0 as a byte.
constexpr std::uint16_t class_inverse = 43691;
constexpr std::uint16_t kakuhen_class_words = 2 * class_draw_limit / 3;

constexpr std::uint32_t kakuhen_class_word(std::uint32_t value) {
    const std::uint32_t x = (2 * value * class_inverse) & 0xFFFF;
    return x < kakuhen_class_words ? kakuhen_class_words - x : 0;
}

constexpr bool kakuhen_class_words_are_exact() {
    static_assert(std::uint32_t{class_inverse} * 3 % 65536 == 1);
    for (std::uint32_t value = 0; value < 32768; ++value) {
        const bool kakuhen = value < static_cast<std::uint32_t>(class_draw_limit) &&
                             value % static_cast<std::uint32_t>(class_draw_divisor) == 0;
        if ((kakuhen_class_word(value) != 0) != kakuhen || kakuhen_class_word(value) >= 32768)
            return false;
    }
    return true;
}
static_assert(kakuhen_class_words_are_exact());

/// The state before the first block of the draws after `state`, and how many draws
/// before `state` that block begins.
template <block_lanes lanes>
ZETPA_SCAN_TARGET block_start first_block(std::uint32_t state) {
    const int lead = lanes::lead(state);
    const std::uint64_t back = (std::uint64_t{1} << 32) - static_cast<std::uint64_t>(lead);
    return {random_source::stride(back).apply(state), lead};
}

/// The raw draws after `state`, block by block: `scan_path_code::raw_draws`.
template <block_lanes lanes>
ZETPA_SCAN_TARGET void raw_draws_of_blocks(std::uint32_t state, std::span<std::uint16_t> out) {
    const block_start first = first_block<lanes>(state);
    lanes block(first.state);
    std::array<std::uint16_t, block_draws> values;
    auto skip = static_cast<std::size_t>(first.lead);
    for (std::size_t done = 0; done < out.size(); skip = 0) {
        block.raw_values(values.data());
        const std::size_t n = std::min(values.size() - skip, out.size() - done);
        std::copy_n(values.begin() + static_cast<std::ptrdiff_t>(skip), n,
                    out.begin() + static_cast<std::ptrdiff_t>(done));
        done += n;
        block.next();
    }
}

}  // namespace
}  // namespace zetpa
