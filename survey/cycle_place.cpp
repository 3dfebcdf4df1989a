#include "survey/cycle_place.h"

#include "sim/random_source.h"

namespace zetpa {
namespace {

// The inverse of an odd number mod 2^32 by Newton's iteration: an odd v is its own
// inverse mod 8, and each step doubles the bits that are right.
constexpr std::uint32_t odd_inverse(std::uint32_t v) {
    std::uint32_t y = v;
    for (int i = 0; i < 4; ++i) y *= 2 - v * y;
    return y;
}
static_assert(odd_inverse(12345) * 12345u == 1);

}  // namespace

cycle_places::cycle_places() : entries_(65536) {
    constexpr lcg_stride lower_cycle = random_source::stride(65536);
    static_assert(lower_cycle.multiplier % (1u << 18) == 1 && lower_cycle.increment % 65536 == 0);
    constexpr std::uint32_t alpha = (lower_cycle.multiplier - 1) >> 16;
    constexpr std::uint32_t gamma = lower_cycle.increment >> 16;
    static_assert(gamma % 2 == 1);
    std::uint32_t state = 0;
    for (std::uint32_t low = 0; low < 65536; ++low) {
        entries_[state & 0xFFFF] = {static_cast<std::uint16_t>(low),
                                    static_cast<std::uint16_t>(state >> 16),
                                    static_cast<std::uint16_t>(odd_inverse(alpha * state + gamma))};
        state = state * random_source::multiplier + random_source::increment;
    }
}

const cycle_places& cycle_places::table() {
    static const cycle_places places;
    return places;
}

}  // namespace zetpa
