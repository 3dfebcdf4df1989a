// The rows of the shared path held to the rows of runs made whole, field for field, over
// ranges of seeds and a table of spin and jackpot limits, the largest included on a few
// seeds; and the openings that --find looks for.

#include "survey/shared_path.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "summary/csv.h"
#include "test_support/plain_run.h"

namespace zetpa {
namespace {

constexpr std::int32_t most = 2147483647;

task_pool& pool() {
    static task_pool p(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
    return p;
}

// One path for all the checks of a test: walking it takes a lap of the cycle, some 85
// CPU seconds under the sanitizers.
const shared_path& walked_path() {
    static const shared_path& path = [&]() -> const shared_path& {
        static shared_path p;
        parallel_for(pool(), static_cast<std::size_t>(p.stretches()),
                     [&](std::size_t i) { p.walk_stretch(static_cast<int>(i)); });
        EXPECT_EQ(p.spins_walked(), p.spins_to_walk());
        EXPECT_TRUE(p.close(pool()));
        return p;
    }();
    return path;
}

std::vector<std::int32_t> seeds_from(std::int32_t first, std::int32_t count,
                                     std::vector<std::int32_t> more = {}) {
    for (std::int32_t s = first; s < first + count; ++s) more.push_back(s);
    return more;
}

struct limit_case {
    run_limits limits;
    std::vector<std::int32_t> seeds;
};

void expect_rows_alike(const shared_path& path, const limit_case& c,
                       const std::vector<std::int64_t>& opening = {}) {
    std::vector<seed_row> fast(c.seeds.size()), whole(c.seeds.size());
    parallel_for(pool(), c.seeds.size(), [&](std::size_t i) {
        fast[i] = path.row(c.limits, c.seeds[i], opening);
        whole[i] = survey_seed(c.limits, c.seeds[i], opening);
    });
    for (std::size_t i = 0; i < c.seeds.size(); ++i) {
        ASSERT_EQ(csv_row(fast[i]), csv_row(whole[i]))
            << "seed " << c.seeds[i] << " limits " << c.limits.spin_limit << "/"
            << c.limits.jackpot_limit;
        ASSERT_EQ(fast[i].draws, whole[i].draws) << "seed " << c.seeds[i];
        ASSERT_EQ(fast[i].begins_as_asked, whole[i].begins_as_asked) << "seed " << c.seeds[i];
        ASSERT_TRUE(fast[i] == whole[i]) << "seed " << c.seeds[i];
    }
}

TEST(SharedPath, RowsAndOpeningsEqualTheRunsMadeWhole) {
    const shared_path& path = walked_path();
    // About 20 million jackpots a lap: 2^32 draws, a jackpot every 205 spins or so.
    EXPECT_GT(path.figures().jackpots(), 19000000u);
    EXPECT_LT(path.figures().jackpots(), 22000000u);
    const limit_case cases[] = {
        // The default, with the fewest and most jackpots and the longest dry spell.
        {{}, seeds_from(0, 512, {30042, 7262, 1270, 56083, 65535})},
        // Runs that end before they meet the path, or at about the place where they do.
        {{1, -1}, seeds_from(0, 64)},
        {{200, -1}, seeds_from(0, 256)},
        {{0, 1}, seeds_from(0, 256)},
        {{0, 2}, seeds_from(0, 256)},
        {{0, 3}, seeds_from(65280, 256)},
        // Inside a chain at the end; whichever limit comes first.
        {{0, 12}, seeds_from(0, 256)},
        {{5000, 20}, seeds_from(1000, 256)},
        {{1000000, 5000}, seeds_from(40000, 32)},
        {{0, 20000}, seeds_from(0, 64)},
        {{10000000, -1}, seeds_from(0, 16, {65535})},
    };
    for (const limit_case& c : cases) expect_rows_alike(path, c);

    // The openings that --find looks for.
    const std::vector<std::int64_t> seed1 =
        plain_dry_spells(1, {.spin_limit = -1, .jackpot_limit = 40});
    std::vector<std::int64_t> astray = seed1;
    astray[30] += 1;
    // Openings shorter and longer than the start that each run makes before it meets the
    // path, and one that strays from seed 1's after 30 jackpots, so that only the path can
    // tell.
    for (const auto& opening : {std::vector<std::int64_t>{175, 12, 8, 64}, seed1, astray,
                                std::vector<std::int64_t>{175}}) {
        SCOPED_TRACE(opening.size());
        expect_rows_alike(path, {{}, seeds_from(0, 256)}, opening);
        expect_rows_alike(path, {{0, 35}, {1}}, opening);
    }
    EXPECT_TRUE(path.row({}, 1, seed1).begins_as_asked);
    EXPECT_FALSE(path.row({}, 1, astray).begins_as_asked);
}

TEST(SharedPath, RowsEqualTheRunsMadeWholeAtTheLargestLimits) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_UNDEFINED__)
    GTEST_SKIP() << "runs of billions of spins made whole take too long under the sanitizers";
#endif
    const shared_path& path = walked_path();
    const limit_case cases[] = {
        // Half a lap of the cycle each.
        {{most, -1}, {1, 30042, 65535}},
        {{most, most}, {7}},
        // 45 million jackpots: over two laps, so the window goes round the path twice.
        {{0, 45000000}, {1, 65535}},
    };
    for (const limit_case& c : cases) expect_rows_alike(path, c);
}

// The page's way: the stretches walked elsewhere come in as bytes, out of order, and are
// joined as far as they reach as each comes; the path so joined begins elsewhere on the
// lap than the one closed at once, and must give the same rows.
TEST(SharedPath, StretchesJoinedAsTheyComeGiveTheRowsOfTheRunsMadeWhole) {
    shared_path walked, joined;
    const auto n = static_cast<std::size_t>(walked.stretches());
    std::vector<std::vector<std::uint8_t>> bytes(n);
    parallel_for(pool(), n, [&](std::size_t i) {
        walked.walk_stretch(static_cast<int>(i));
        bytes[i] = walked.take_stretch_bytes(static_cast<int>(i));
    });
    // In order but for a few stretches that come last, as workers might hand them in.
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < n; ++i)
        if (i % 37 != 5) order.push_back(i);
    for (std::size_t i = 5; i < n; i += 37) order.push_back(i);
    ASSERT_EQ(order.size(), n);
    for (std::size_t k = 0; k < n; ++k) {
        ASSERT_TRUE(joined.put_stretch_bytes(static_cast<int>(order[k]), bytes[order[k]]));
        joined.join_so_far();
        if (order[k] == 3) {
            // Stretches 0 to 3 are in: the parts of 1 and 2 are joined, and their records
            // gone.
            EXPECT_LT(joined.take_stretch_bytes(1).size(), 100u);
            EXPECT_LT(joined.take_stretch_bytes(2).size(), 100u);
        }
    }
    task_pool none(0);
    ASSERT_TRUE(joined.close(none));
    EXPECT_EQ(joined.figures().jackpots(), walked_path().figures().jackpots());
    const limit_case cases[] = {
        {{}, seeds_from(0, 256, {30042, 7262, 1270, 56083, 65535})},
        {{200, -1}, seeds_from(0, 64)},
        {{0, 12}, seeds_from(0, 64)},
        {{1000000, 5000}, seeds_from(40000, 32)},
        {{10000000, -1}, seeds_from(0, 8, {65535})},
    };
    for (const limit_case& c : cases) expect_rows_alike(joined, c);

    // The rows in two halves, the starts made where the path is not; and from bytes that
    // end too soon, the rows made by the path alone from there on.
    for (const run_limits& limits :
         {run_limits{}, run_limits{200, -1}, run_limits{0, 0}, run_limits{0, 12},
          run_limits{1000000, 5000}, run_limits{10000000, -1}}) {
        SCOPED_TRACE(limits.spin_limit);
        SCOPED_TRACE(limits.jackpot_limit);
        const std::int32_t first = 1000, count = 64;
        const std::vector<std::uint8_t> starts = shared_path::seed_starts(limits, first, count);
        for (std::size_t size : {starts.size(), starts.size() / 2, std::size_t{0}}) {
            const std::vector<seed_row> rows = joined.rows_from_starts(
                limits, first, count, std::span<const std::uint8_t>(starts.data(), size));
            ASSERT_EQ(rows.size(), static_cast<std::size_t>(count));
            // The same with the ends walked apart.
            std::vector<shared_path::row_end> ends;
            std::vector<seed_row> ended = joined.rows_from_starts(
                limits, first, count, std::span<const std::uint8_t>(starts.data(), size), &ends);
            ASSERT_EQ(ends.size(), ended.size());
            shared_path::end_rows(ended, ends);
            for (std::int32_t k = 0; k < count; ++k) {
                const seed_row whole = survey_seed(limits, first + k);
                ASSERT_TRUE(rows[static_cast<std::size_t>(k)] == whole)
                    << "seed " << first + k << ", " << size << " bytes";
                ASSERT_TRUE(ended[static_cast<std::size_t>(k)] == whole)
                    << "seed " << first + k << ", " << size << " bytes, the end apart";
            }
        }
    }
}

TEST(SharedPath, StretchesNotAllWalkedDoNotClose) {
    shared_path path(4096);
    path.walk_stretch(0);
    path.walk_stretch(2);
    EXPECT_LT(path.spins_walked(), path.spins_to_walk());
    task_pool none(0);
    EXPECT_FALSE(path.close(none));

    // Nor when they are joined as they come.
    shared_path joined(4096);
    for (int i : {0, 2}) {
        joined.walk_stretch(i);
        joined.join_so_far();
    }
    EXPECT_FALSE(joined.close(none));
}

}  // namespace
}  // namespace zetpa
