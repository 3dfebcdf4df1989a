// The table's places of generator states against the bit-by-bit reference.

#include "survey/cycle_place.h"

#include <gtest/gtest.h>

#include <random>

#include "sim/random_source.h"

namespace zetpa {
namespace {

TEST(CyclePlaces, EqualTheReferenceForEveryLowerHalf) {
    const cycle_places& table = cycle_places::table();
    std::mt19937 gen(2026);
    // Every lower half, each with upper halves 0, all ones and two at random.
    for (std::uint32_t low = 0; low < 65536; ++low)
        for (std::uint32_t upper :
             {std::uint32_t{0}, std::uint32_t{0xFFFF}, static_cast<std::uint32_t>(gen() >> 16),
              static_cast<std::uint32_t>(gen() >> 16)}) {
            const std::uint32_t state = upper << 16 | low;
            ASSERT_EQ(table.place(state), random_source::cycle_position(state)) << state;
        }
    // The places of the states n steps on from 0 are n.
    for (std::uint64_t n : {0ull, 1ull, 65535ull, 65536ull, 65537ull, 1ull << 31, (1ull << 32) - 1})
        EXPECT_EQ(table.place(random_source::stride(n).apply(0)), n) << n;
}

}  // namespace
}  // namespace zetpa
