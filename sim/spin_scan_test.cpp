#include "sim/spin_scan.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <span>
#include <vector>

#include "sim/random_source.h"
#include "sim/run.h"

namespace zetpa {

// Names the parameter in test listings.
[[maybe_unused]] static void PrintTo(scan_path path, std::ostream* out) {
    *out << scan_path_name(path);
}

namespace {

// The scan's contract, spin by spin with the scalar generator.
scan_result scan_spin_by_spin(std::uint32_t state, std::int32_t threshold, std::uint64_t max_spins) {
    random_source rng;
    rng.set_state(state);
    for (std::uint64_t spins = 1;; ++spins) {
        auto r = static_cast<std::int32_t>(rng.draw_below(spin_draw_limit, spin_draw_divisor));
        bool jackpot = r < threshold;
        if (jackpot || spins == max_spins) return {rng.state(), spins, jackpot};
    }
}

class ScanPath : public ::testing::TestWithParam<scan_path> {
protected:
    void SetUp() override {
        if (!scan_path_available(GetParam()))
            GTEST_SKIP() << "this build or processor cannot run the " << scan_path_name(GetParam())
                         << " path";
    }
};

TEST_P(ScanPath, VectorGeneratorMatchesDrawRaw) {
    std::mt19937 pick(20240601);
    std::vector<std::uint32_t> states = {0, 1, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF};
    for (int i = 0; i < 20; ++i) states.push_back(static_cast<std::uint32_t>(pick()));
    for (std::uint32_t state : states) {
        std::vector<std::uint16_t> drawn(32 * 40);
        vector_raw_draws(GetParam(), state, drawn);
        random_source rng;
        rng.set_state(state);
        for (std::size_t i = 0; i < drawn.size(); ++i)
            ASSERT_EQ(drawn[i], rng.draw_raw()) << "state " << state << ", draw " << i;
    }
}

TEST_P(ScanPath, VectorGeneratorMatchesDrawRawFromEveryLowerHalf) {
    // A path may begin its blocks only at some places of the lower half's cycle, and skip
    // the draws before the state: every lower half gives every such skip, and the counts
    // (1 to 130) end anywhere in the first three blocks. One slot past the end must stay.
    constexpr std::uint16_t guard = 0xBEEF;
    std::vector<std::uint16_t> drawn(131);
    for (std::uint32_t low = 0; low < 65536; ++low) {
        const std::uint32_t state = 0x9E370000u | low;
        const std::size_t count = 1 + low % 130;
        drawn.assign(drawn.size(), guard);
        vector_raw_draws(GetParam(), state, std::span(drawn).first(count));
        random_source rng;
        rng.set_state(state);
        for (std::size_t i = 0; i < count; ++i)
            ASSERT_EQ(drawn[i], rng.draw_raw()) << "state " << state << ", draw " << i;
        ASSERT_EQ(drawn[count], guard) << "state " << state << ": written past the end";
    }
}

TEST_P(ScanPath, ScanMatchesSpinBySpin) {
    // Thresholds from never to always, spin budgets that end in every position of the first
    // blocks and far beyond; random states put jackpots and discarded values anywhere.
    const std::int32_t thresholds[] = {0, 1, normal_threshold, kakuhen_threshold, 1182, 1183};
    std::vector<std::uint64_t> budgets;
    for (std::uint64_t n = 1; n <= 70; ++n) budgets.push_back(n);
    budgets.insert(budgets.end(), {100, 1000, 100000});
    std::mt19937 pick(7);
    for (int i = 0; i < 200; ++i) {
        auto state = static_cast<std::uint32_t>(pick());
        for (std::int32_t threshold : thresholds) {
            for (std::uint64_t budget : budgets) {
                scan_result expected = scan_spin_by_spin(state, threshold, budget);
                scan_result got = scan_spins(GetParam(), state, threshold, budget);
                ASSERT_EQ(got.spins, expected.spins) << state << " " << threshold << " " << budget;
                ASSERT_EQ(got.jackpot, expected.jackpot) << state << " " << threshold << " " << budget;
                ASSERT_EQ(got.state, expected.state) << state << " " << threshold << " " << budget;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllPaths, ScanPath, ::testing::ValuesIn(all_scan_paths),
                         [](const auto& path) { return std::string(scan_path_name(path.param)); });

TEST(ScanPathChoice, WidestIsAvailableAndNothingWiderIs) {
    scan_path widest = widest_scan_path();
    EXPECT_TRUE(scan_path_available(widest));
    EXPECT_TRUE(scan_path_available(scan_path::portable));
    for (scan_path path : all_scan_paths) {
        if (path > widest) {
            EXPECT_FALSE(scan_path_available(path)) << scan_path_name(path);
        }
    }
}

}  // namespace
}  // namespace zetpa
