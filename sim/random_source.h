#pragma once

#include <cstdint>

namespace zetpa {

/// The map that a fixed number of steps makes of the state: state * multiplier + increment,
/// mod 2^32. One step is (214013, 2531011); zero steps are (1, 0).
struct lcg_stride {
    std::uint32_t multiplier = 1;
    std::uint32_t increment = 0;

    constexpr std::uint32_t apply(std::uint32_t state) const {
        return state * multiplier + increment;
    }
    /// This stride followed by `next`.
    constexpr lcg_stride then(lcg_stride next) const {
        return {multiplier * next.multiplier, increment * next.multiplier + next.increment};
    }
};

/// The run's only source of chance: a 32-bit linear congruential generator that
/// yields 15-bit values (bits 16 to 30 of the state).
class random_source {
public:
    static constexpr std::uint32_t multiplier = 214013;  // 0x343FD
    static constexpr std::uint32_t increment = 2531011;  // 0x269EC3

    /// Sets the state to the seed, its upper 16 bits zero.
    void seed_random(std::uint16_t seed) { state_ = seed; }

    /// Advances one step and returns a raw value 0..32767.
    std::uint32_t draw_raw() {
        state_ = state_ * multiplier + increment;
        return (state_ >> 16) & 0x7FFF;
    }

    /// Raw draws until one is below `limit`, then that value modulo `divisor`.
    /// Discarded draws advance the state like any other.
    std::uint32_t draw_below(std::uint32_t limit, std::uint32_t divisor) {
        std::uint32_t value;
        do {
            value = draw_raw();
        } while (value >= limit);
        return value % divisor;
    }

    /// The map of `steps` single steps, found in O(log steps) by Brown's method ("Random
    /// Number Generation with Arbitrary Stride", 1994): the strides of 1, 2, 4, ... steps
    /// come from squaring, and the binary digits of `steps` pick the ones to compose.
    static constexpr lcg_stride stride(std::uint64_t steps) {
        lcg_stride total;
        lcg_stride power{multiplier, increment};
        for (; steps != 0; steps >>= 1) {
            if (steps & 1) total = total.then(power);
            power = power.then(power);
        }
        return total;
    }

    /// The place of `state` on the generator's one cycle through all 2^32 states, counted
    /// in steps from state 0: the n with stride(n).apply(0) == state (the multiplier is 1
    /// mod 4 and the increment odd, so the cycle is full: Hull and Dobell, 1962).
    static constexpr std::uint32_t cycle_position(std::uint32_t state) {
        return position_in_low_bits(state, 32);
    }

    /// The lower 16 bits of the state are a generator of their own: a step maps them to
    /// (multiplier * low + increment) mod 2^16, whatever the upper bits, and that map goes
    /// through all 65536 values in one cycle. This is the place of `state`'s lower half in
    /// that cycle, counted in steps from 0: the steps n with stride(n).apply(0) ending in
    /// the same 16 bits, the lower 16 bits of its cycle_position. Half its work, and the
    /// scan paths ask for it at every jackpot.
    static constexpr std::uint32_t low_half_position(std::uint32_t state) {
        return position_in_low_bits(state, 16);
    }

    /// Moves the state on by `steps` raw draws at once, as if they had been drawn.
    void advance(std::uint64_t steps) { state_ = stride(steps).apply(state_); }

    std::uint32_t state() const { return state_; }
    void set_state(std::uint32_t state) { state_ = state; }

private:
    // The steps n below 2^bits with stride(n).apply(0) equal to `state` in its lower
    // `bits` bits, found a bit at a time as pcg-cpp's distance() finds them: the lower j
    // bits of stride(n).apply(0) depend only on the lower j bits of n, and a stride of 2^j
    // steps keeps the lower j bits of any state and flips bit j (the cycle is full). So
    // with `reached` = stride(steps).apply(0) agreeing with `state` below bit j, bit j of
    // n is set exactly when bit j of the two differs, and taking that stride mends it.
    static constexpr std::uint32_t position_in_low_bits(std::uint32_t state, std::uint32_t bits) {
        std::uint32_t steps = 0, reached = 0;
        lcg_stride power{multiplier, increment};  // of 2^bit steps
        for (std::uint32_t bit = 0; bit < bits; ++bit) {
            const std::uint32_t flag = std::uint32_t{1} << bit;
            if (((reached ^ state) & flag) != 0) {
                reached = power.apply(reached);
                steps |= flag;
            }
            power = power.then(power);
        }
        return steps;
    }

    std::uint32_t state_ = 1;  // the state before any seeding
};

}  // namespace zetpa
