#pragma once

// Where a generator state lies in the generator's cycle, in a few nanoseconds: the
// walk of the shared path asks it of some nine million states.

#include <cstdint>
#include <vector>

namespace zetpa {

/// The places of states in the generator's cycle, as random_source::cycle_position gives
/// them, from a table of the 65536 lower halves.
///
/// Write f(n) for the state n steps on from 0, and n = low + 2^16 m. The lower half of
/// f(n) depends on `low` alone and goes through all 65536 values once, so the state's
/// lower half gives `low` and s = f(low) from the table. The rest is m steps of
/// g = stride(2^16), g(x) = A x + C, from s. The multiplier 214013 is 1 mod 4, so A is 1
/// mod 2^18: A = 1 + 2^16 alpha; and C, the state after a whole cycle of the lower half,
/// is 2^16 gamma. Mod 2^32, A^m = 1 + 2^16 m alpha and the sum of A^k for k < m is
/// m + 2^16 alpha m (m - 1) / 2, so g^m(s) = s + 2^16 m (alpha s + gamma): the upper half
/// of f(n) - s is m (alpha s + gamma) mod 2^16. The factor is odd (gamma is, or the cycle
/// would not be whole), so its inverse mod 2^16, kept in the table, gives m.
class cycle_places {
public:
    /// The one table of the process, built on first use.
    static const cycle_places& table();

    std::uint32_t place(std::uint32_t state) const {
        const entry& e = entries_[state & 0xFFFF];
        const std::uint32_t start = std::uint32_t{e.upper_half} << 16 | (state & 0xFFFF);
        const auto m = static_cast<std::uint16_t>(((state - start) >> 16) * e.inverse);
        return std::uint32_t{e.low} | std::uint32_t{m} << 16;
    }

private:
    cycle_places();

    struct entry {
        std::uint16_t low;         // the steps to the first state with this lower half
        std::uint16_t upper_half;  // of that state
        std::uint16_t inverse;     // of alpha s + gamma, mod 2^16, for that state s
    };
    std::vector<entry> entries_;  // by the lower half of the state
};

}  // namespace zetpa
