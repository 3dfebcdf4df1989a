#pragma once

#include <cstdint>

namespace zetpa {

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

    std::uint32_t state() const { return state_; }
    void set_state(std::uint32_t state) { state_ = state; }

private:
    std::uint32_t state_ = 1;  // the state before any seeding
};

}  // namespace zetpa
