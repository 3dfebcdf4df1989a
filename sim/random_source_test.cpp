#include "sim/random_source.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace zetpa {
namespace {

std::array<std::uint32_t, 6> first_six(random_source rng) {
    std::array<std::uint32_t, 6> values{};
    for (auto& v : values) v = rng.draw_raw();
    return values;
}

random_source seeded(std::uint16_t seed) {
    random_source rng;
    rng.seed_random(seed);
    return rng;
}

TEST(RandomSource, GoldenFirstDraws) {
    using six = std::array<std::uint32_t, 6>;
    EXPECT_EQ(first_six(random_source{}), (six{41, 18467, 6334, 26500, 19169, 15724}));
    EXPECT_EQ(first_six(seeded(1)), (six{41, 18467, 6334, 26500, 19169, 15724}));
    EXPECT_EQ(first_six(seeded(0)), (six{38, 7719, 21238, 2437, 8855, 11797}));
    EXPECT_EQ(first_six(seeded(12345)), (six{7584, 19164, 25795, 22125, 5828, 23405}));
    EXPECT_EQ(first_six(seeded(34464)), (six{14279, 31325, 14091, 27937, 23084, 10775}));
}

// A source whose next raw draw is `wanted`, so draw_below can be fed chosen values.
random_source source_before(std::uint32_t wanted) {
    // Invert one step: next = prev * a + c, and a is odd, so it has an inverse mod 2^32
    // (Newton's iteration doubles the correct low bits each round).
    std::uint32_t inverse = 1;
    for (int i = 0; i < 5; ++i) inverse *= 2 - random_source::multiplier * inverse;
    random_source rng;
    rng.set_state(((wanted << 16) - random_source::increment) * inverse);
    return rng;
}

TEST(RandomSource, DrawBelowDiscardsAtAndAboveTheLimit) {
    struct feed {
        std::uint32_t raw, limit, divisor;
        bool kept;
        std::uint32_t result;
    };
    const feed cases[] = {
        {31940, 31941, 1183, true, 1182}, {31941, 31941, 1183, false, 0},
        {32767, 31941, 1183, false, 0},   {0, 31941, 1183, true, 0},
        {29999, 30000, 3, true, 2},       {30000, 30000, 3, false, 0},
        {32766, 30000, 3, false, 0},      {1183 * 5 + 2, 31941, 1183, true, 2},
    };
    for (const feed& c : cases) {
        random_source rng = source_before(c.raw);
        random_source copy = rng;
        ASSERT_EQ(copy.draw_raw(), c.raw);
        if (c.kept) {
            EXPECT_EQ(rng.draw_below(c.limit, c.divisor), c.result) << c.raw;
            EXPECT_EQ(rng.state(), copy.state());
        } else {
            // A discarded value costs one step; the result comes from a later draw.
            random_source reference = copy;
            std::uint32_t next;
            do next = reference.draw_raw();
            while (next >= c.limit);
            EXPECT_EQ(rng.draw_below(c.limit, c.divisor), next % c.divisor) << c.raw;
            EXPECT_EQ(rng.state(), reference.state());
        }
    }
}

}  // namespace
}  // namespace zetpa
