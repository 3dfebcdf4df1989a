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

TEST(RandomSource, AdvanceEqualsSingleSteps) {
    for (std::uint16_t seed :
         {std::uint16_t{0}, std::uint16_t{1}, std::uint16_t{12345}, std::uint16_t{65535}}) {
        random_source stepped = seeded(seed);
        for (std::uint64_t n = 0; n <= 3000; ++n) {
            random_source jumped = seeded(seed);
            jumped.advance(n);
            ASSERT_EQ(jumped.state(), stepped.state()) << "seed " << seed << ", " << n << " steps";
            stepped.draw_raw();
        }
    }
    // Far jumps, against the same number of steps.
    for (std::uint64_t n : {65536ull, 1000003ull, 123456789ull}) {
        random_source stepped = seeded(7), jumped = seeded(7);
        for (std::uint64_t i = 0; i < n; ++i) stepped.draw_raw();
        jumped.advance(n);
        EXPECT_EQ(jumped.state(), stepped.state()) << n;
    }
}

TEST(RandomSource, StridesComposeAndWrapAtThePeriod) {
    // The state has period 2^32: that many steps, or any multiple, change nothing.
    for (std::uint64_t n : {1ull << 32, 3ull << 32, ~0ull - 0xFFFFFFFFull}) {
        lcg_stride k = random_source::stride(n);
        EXPECT_EQ(k.multiplier, 1u) << n;
        EXPECT_EQ(k.increment, 0u) << n;
    }
    EXPECT_EQ(random_source::stride(1).multiplier, random_source::multiplier);
    EXPECT_EQ(random_source::stride(1).increment, random_source::increment);
    for (std::uint64_t a : {0ull, 1ull, 16ull, 999ull, 1ull << 31})
        for (std::uint64_t b : {0ull, 5ull, 32ull, 77777ull}) {
            lcg_stride joined = random_source::stride(a).then(random_source::stride(b));
            lcg_stride whole = random_source::stride(a + b);
            EXPECT_EQ(joined.multiplier, whole.multiplier) << a << "+" << b;
            EXPECT_EQ(joined.increment, whole.increment) << a << "+" << b;
        }
}

TEST(RandomSource, LowHalfPositionCountsStepsAroundTheLowCycle) {
    // Stepping one at a time through the whole cycle of the lower half, whatever the upper
    // half holds: every place comes once, in order, and the cycle closes after 65536 steps.
    random_source rng;
    rng.set_state(0xABCD0000u);
    for (std::uint32_t steps = 0; steps < 65536; ++steps) {
        ASSERT_EQ(random_source::low_half_position(rng.state()), steps);
        rng.draw_raw();
    }
    EXPECT_EQ(rng.state() & 0xFFFF, 0u);
}

TEST(RandomSource, CyclePositionIsTheStepsFromStateZero) {
    // Places near the start, around 2^31 and at the end of the cycle, each found back
    // from the state that stride makes of 0, and the seeds' own places stepped to.
    for (std::uint64_t steps : {0ull, 1ull, 2ull, 65535ull, 65536ull, 123456789ull, 1ull << 31,
                                (1ull << 31) + 1, 4294967294ull, 4294967295ull})
        EXPECT_EQ(random_source::cycle_position(random_source::stride(steps).apply(0)), steps);
    for (std::uint32_t seed : {0u, 1u, 61u, 65535u}) {
        std::uint32_t place = random_source::cycle_position(seed);
        EXPECT_EQ(random_source::stride(place).apply(0), seed);
        random_source rng;
        rng.set_state(seed);
        rng.advance(1000);
        EXPECT_EQ(random_source::cycle_position(rng.state()), place + 1000u);
    }
}

}  // namespace
}  // namespace zetpa
