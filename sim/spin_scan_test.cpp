#include "sim/spin_scan.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "sim/jackpot_tally.h"
#include "sim/random_source.h"
#include "sim/run_totals.h"
#include "test_support/scan_path_tests.h"

namespace zetpa {
namespace {

using LanePath = testing::ScanPathTest;

TEST_P(LanePath, VectorDrawsMatchDrawRaw) {
    std::mt19937 pick(20240601);
    std::vector<std::uint32_t> states = {0, 1, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF};
    for (int i = 0; i < 20; ++i) states.push_back(static_cast<std::uint32_t>(pick()));
    for (std::uint32_t state : states) {
        std::vector<std::uint16_t> drawn(32 * 40);
        path().code->raw_draws(state, drawn);
        random_source rng;
        rng.set_state(state);
        for (std::size_t i = 0; i < drawn.size(); ++i)
            ASSERT_EQ(drawn[i], rng.draw_raw()) << "state " << state << ", draw " << i;
    }
}

TEST_P(LanePath, VectorDrawsMatchDrawRawFromEveryLowerHalf) {
    // Blocks begin only at some places of the lower half's cycle, and skip the draws before
    // the state: every lower half gives every such skip, and the counts (1 to 130) end
    // anywhere in the first three blocks. One slot past the end must stay.
    constexpr std::uint16_t guard = 0xBEEF;
    std::vector<std::uint16_t> drawn(131);
    for (std::uint32_t low = 0; low < 65536; ++low) {
        const std::uint32_t state = 0x9E370000u | low;
        const std::size_t count = 1 + low % 130;
        drawn.assign(drawn.size(), guard);
        path().code->raw_draws(state, std::span(drawn).first(count));
        random_source rng;
        rng.set_state(state);
        for (std::size_t i = 0; i < count; ++i)
            ASSERT_EQ(drawn[i], rng.draw_raw()) << "state " << state << ", draw " << i;
        ASSERT_EQ(drawn[count], guard) << "state " << state << ": written past the end";
    }
}

constexpr int batch_draws = batch_blocks * block_draws;

// A batch classified draw by draw with the scalar generator, as flags per draw.
struct scalar_batch {
    std::vector<bool> accepted, jackpot[2];

    explicit scalar_batch(std::uint32_t start) {
        random_source rng;
        rng.set_state(start);
        const std::uint32_t thresholds[2] = {normal_threshold, kakuhen_threshold};
        for (int d = 0; d < batch_draws; ++d) {
            const std::uint32_t value = rng.draw_raw();
            const bool spin = value < static_cast<std::uint32_t>(spin_draw_limit);
            accepted.push_back(spin);
            for (int k = 0; k < 2; ++k)
                jackpot[k].push_back(spin && value % spin_draw_divisor < thresholds[k]);
        }
    }

    std::uint64_t mask(const std::vector<bool>& flags, int block) const {
        std::uint64_t m = 0;
        for (int d = 0; d < block_draws; ++d)
            if (flags[static_cast<std::size_t>(block * block_draws + d)])
                m |= std::uint64_t{1} << d;
        return m;
    }

    std::uint64_t accepted_in(int from, int to) const {
        std::uint64_t n = 0;
        for (int d = from; d < to; ++d) n += accepted[static_cast<std::size_t>(d)];
        return n;
    }
};

// States from every kind of place: the ends of the range and random ones, whose lower
// halves give the first block every lead.
std::vector<std::uint32_t> batch_states(int random_count) {
    std::vector<std::uint32_t> states = {0, 1, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF};
    std::mt19937 pick(4242);
    for (int i = 0; i < random_count; ++i) states.push_back(static_cast<std::uint32_t>(pick()));
    return states;
}

TEST_P(LanePath, BatchMatchesScalarClassification) {
    // The first batch, and later ones: the lower halves' cycle of 65536 places is 16 batches
    // long, so batch 17 is filled past its end.
    int trial = 0;
    for (std::uint32_t state : batch_states(300)) {
        const int later = trial++ % 3 == 0 ? 17 : trial % 3 == 1 ? 1 : 0;
        SCOPED_TRACE("state " + std::to_string(state) + ", batch " + std::to_string(later));
        batch_masks batch;
        const int lead = path().code->fill_batch(state, later, batch);
        ASSERT_GE(lead, 0);
        ASSERT_LT(lead, block_draws);
        // The first block begins `lead` draws before the state.
        const std::uint64_t back = static_cast<std::uint64_t>(later) * batch_draws;
        ASSERT_EQ(
            random_source::stride(static_cast<std::uint64_t>(lead))
                .apply(random_source::stride((std::uint64_t{1} << 32) - back).apply(batch.start)),
            state);
        const scalar_batch expected(batch.start);
        std::uint32_t before = 0;
        for (int b = 0; b < batch_blocks; ++b) {
            const auto i = static_cast<std::size_t>(b);
            ASSERT_EQ(batch.accepted[i], expected.mask(expected.accepted, b)) << "block " << b;
            ASSERT_EQ(batch.accepted_before[i], before) << "block " << b;
            before += static_cast<std::uint32_t>(
                expected.accepted_in(b * block_draws, (b + 1) * block_draws));
            for (int k = 0; k < 2; ++k) {
                const std::uint64_t jackpots = expected.mask(expected.jackpot[k], b);
                ASSERT_EQ(batch.jackpot[k][i], jackpots) << "block " << b << ", threshold " << k;
                ASSERT_EQ(batch.holds_jackpot[k] >> b & 1, jackpots != 0 ? 1u : 0u)
                    << "block " << b << ", threshold " << k;
            }
        }
        ASSERT_EQ(batch.accepted_before[batch_blocks], before);
    }
}

TEST_P(LanePath, CountsAndWalksMatchScalar) {
    // Counts between any two places of a batch, a place being a block and a draw in it
    // (64 for the block's end); walks from any place over 1 spin, over all the batch holds
    // from there, and anything between.
    std::mt19937 pick(99);
    for (std::uint32_t state : batch_states(20)) {
        SCOPED_TRACE("state " + std::to_string(state));
        batch_masks batch;
        path().code->fill_batch(state, 0, batch);
        const scalar_batch expected(batch.start);
        for (int trial = 0; trial < 3000; ++trial) {
            int from = static_cast<int>(pick() % batch_draws);
            int to = static_cast<int>(pick() % (batch_draws + 1));
            if (trial < 64) to = from / block_draws * block_draws + block_draws;  // the block's end
            if (to < from) std::swap(from, to);
            int to_block = to / block_draws, to_pos = to % block_draws;
            if (to_block == batch_blocks ||
                (to_pos == 0 && to_block > from / block_draws && trial % 2))
                to_block -= 1, to_pos = block_draws;  // the same place as the end of a block
            ASSERT_EQ(path().code->accepted_between(batch, from / block_draws, from % block_draws,
                                                    to_block, to_pos),
                      expected.accepted_in(from, to))
                << "from " << from << " to " << to;

            const std::uint64_t open = expected.accepted_in(from, batch_draws);
            if (open == 0) continue;
            const std::uint64_t spins = trial % 3 == 0   ? 1
                                        : trial % 3 == 1 ? open
                                                         : 1 + pick() % open;
            int block = from / block_draws, pos = from % block_draws;
            path().code->walk_spins(batch, block, pos, spins);
            int after = from;  // the draw after the spins'th accepted draw from `from`
            for (std::uint64_t seen = 0; seen < spins; ++after)
                seen += expected.accepted[static_cast<std::size_t>(after)];
            ASSERT_EQ(block * block_draws + pos, after)
                << "from " << from << ", " << spins << " spins";
            ASSERT_GE(pos, 1);
            ASSERT_LE(pos, block_draws);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(VectorPaths, LanePath, ::testing::ValuesIn(testing::table_paths(true)),
                         testing::path_name);

TEST(KakuhenRules, TheWalksTableSettlesAsSettleJackpot) {
    // Classes drawn at random, a kakuhen jackpot a third of the time as in a run and more
    // often, so that chains grow long; from a histogram of the usual cells and from one of
    // four, which chains outgrow, so that the walk's way through settle_jackpot for a chain
    // longer than the cells is taken too. After every jackpot the totals that the table
    // leaves equal those of settle_jackpot, the marker and the threshold included.
    std::mt19937 pick(1183);
    for (const std::size_t cells : {histogram_cells, std::size_t{4}}) {
        for (const std::uint32_t kakuhen_percent : {33u, 60u, 85u}) {
            run_totals plain, walked;
            plain.chain_histogram.resize(cells);
            walked.chain_histogram.resize(cells);
            jackpot_tally tally(walked);
            for (int jackpot = 1; jackpot <= 3000; ++jackpot) {
                const std::uint32_t klass =
                    pick() % 100 < kakuhen_percent ? 0 : 1 + static_cast<std::uint32_t>(pick() % 2);
                settle_jackpot(plain, klass);
                tally.settle(walked, klass);
                run_totals seen = walked;
                tally.store(seen);
                ASSERT_EQ(seen, plain)
                    << cells << " cells, kakuhen " << kakuhen_percent << "%, jackpot " << jackpot;
            }
            if (cells < histogram_cells) {
                EXPECT_GT(plain.chain_histogram.size(), cells);
            }
        }
    }
}

TEST(ScanPathTable, ChoosesTheFirstAvailableAndEndsWithThePortablePath) {
    const std::span<const scan_path> paths = scan_paths();
    ASSERT_FALSE(paths.empty());
    EXPECT_STREQ(paths.back().name, "portable");
    EXPECT_TRUE(paths.back().available());
    EXPECT_FALSE(paths.back().has_lanes());
    std::set<std::string> names;
    for (const scan_path& path : paths) EXPECT_TRUE(names.insert(path.name).second) << path.name;
    for (const scan_path& path : paths) {
        if (path.available()) {
            EXPECT_EQ(&chosen_scan_path(), &path);
            break;
        }
    }
}

TEST(ScanPathTable, AvailableAsExpected) {
    // Run under an emulated processor (the emulated tests in CMakeLists.txt), with the names of the
    // paths that processor can run, in the table's order.
    const char* expected = std::getenv("ZETPA_EXPECTED_PATHS");
    if (!expected) GTEST_SKIP() << "ZETPA_EXPECTED_PATHS is not set";
    std::string available;
    for (const scan_path& path : scan_paths())
        if (path.available()) available += std::string(available.empty() ? "" : ",") + path.name;
    EXPECT_EQ(available, expected);
}

}  // namespace
}  // namespace zetpa
