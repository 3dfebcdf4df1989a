#include "survey_cli/evening_end.h"

#include <gtest/gtest.h>

#include <vector>

#include "test_support/plain_run.h"

namespace zetpa {
namespace {

seed_row whole_run(const run_limits& limits, std::int32_t seed) {
    return survey_seed(limits, seed);
}

// Whether the row of `seed` at the limits that `end` asks for ends so.
bool ends_so(const run_limits& evening, std::int32_t seed, const evening_end& end) {
    run_limits limits = end_search_limits(evening, end);
    return ends_as_asked(survey_seed(limits, seed), limits, end, whole_run);
}

TEST(EveningEnd, LastDrySpellsAreTheRunsOwnFromTheRowsAtOtherLimits) {
    // Against each run's dry spells made spin by spin: its last one, two and five are
    // found, and none that differs in one of them, at each kind of limit.
    const run_limits limits[] = {{2000, -1}, {100000, -1}, {0, 30}, {20000, 40}, {300, -1}};
    for (const run_limits& l : limits) {
        for (std::int32_t seed = 0; seed < 40; ++seed) {
            SCOPED_TRACE(std::to_string(l.spin_limit) + "/" + std::to_string(l.jackpot_limit) +
                         " seed " + std::to_string(seed));
            std::vector<std::int64_t> spells =
                plain_dry_spells(static_cast<std::uint16_t>(seed), l);
            for (std::size_t k : {1u, 2u, 5u}) {
                evening_end end;
                if (spells.size() < k) {
                    // Fewer jackpots than the dry spells asked: no such end.
                    end.last_dry_spells.assign(k, 1);
                    EXPECT_FALSE(ends_so(l, seed, end));
                    continue;
                }
                end.last_dry_spells.assign(spells.end() - static_cast<std::ptrdiff_t>(k),
                                           spells.end());
                EXPECT_TRUE(ends_so(l, seed, end)) << k;
                for (std::size_t i = 0; i < k; ++i) {
                    evening_end other = end;
                    other.last_dry_spells[i] += 1;
                    EXPECT_FALSE(ends_so(l, seed, other)) << k << " at " << i;
                }
            }
        }
    }
}

TEST(EveningEnd, TotalsAndAPointOfTheEvening) {
    // Seed 1 at 2000 spins: 17 jackpots, its 17th at spin 1594 after the dry spells 58,
    // 207 and 153 (zetpa -s1 -n2000 -m -i).
    const run_limits evening{2000, -1};
    seed_row one = survey_seed(evening, 1);
    struct end_case {
        evening_end end;
        bool ends;
    };
    evening_end totals;
    totals.jackpots = one.jackpots;
    totals.kakuhen_entries = one.kakuhen_entries;
    totals.chains = one.chains;
    evening_end wrong_chains = totals;
    *wrong_chains.chains += 1;
    evening_end point;
    point.at_jackpot = 17;
    point.at_spin = 1594;
    evening_end off_by_a_spin = point;
    off_by_a_spin.at_spin = 1593;
    evening_end spells_to_jackpot;
    spells_to_jackpot.last_dry_spells = {58, 207, 153};
    spells_to_jackpot.at_jackpot = 17;
    evening_end spells_to_the_one_before = spells_to_jackpot;
    spells_to_the_one_before.at_jackpot = 16;
    const end_case cases[] = {
        {totals, true},         {wrong_chains, false},     {point, true},
        {off_by_a_spin, false}, {spells_to_jackpot, true}, {spells_to_the_one_before, false},
    };
    for (const end_case& c : cases) EXPECT_EQ(ends_so(evening, 1, c.end), c.ends);
    EXPECT_EQ(end_search_limits(evening, point).jackpot_limit, 17);
    EXPECT_EQ(end_search_limits(evening, point).spin_limit, 2000);
    EXPECT_EQ(end_search_limits(evening, totals).jackpot_limit, -1);
}

TEST(EveningEnd, TasksCoverEveryRowAndStopWhenAsked) {
    const run_limits limits{3000, -1};
    std::vector<seed_row> rows;
    for (std::int32_t seed = 0; seed < 2500; ++seed) rows.push_back(survey_seed(limits, seed));
    evening_end end;
    end.last_dry_spells = {plain_dry_spells(2100, limits).back()};
    std::vector<char> ends(rows.size(), 2);
    std::atomic<bool> stop{false};
    std::vector<std::function<void()>> tasks =
        end_search_tasks(rows, limits, end, whole_run, ends, stop);
    EXPECT_EQ(tasks.size(), 3u);  // stretches of 1024 rows
    for (auto it = tasks.rbegin(); it != tasks.rend(); ++it) (*it)();
    for (std::size_t i = 0; i < rows.size(); ++i)
        ASSERT_EQ(ends[i], ends_as_asked(rows[i], limits, end, whole_run) ? 1 : 0) << i;
    EXPECT_EQ(ends[2100], 1);
    stop = true;
    std::fill(ends.begin(), ends.end(), 2);
    for (const auto& task : end_search_tasks(rows, limits, end, whole_run, ends, stop)) task();
    for (char e : ends) ASSERT_EQ(e, 0);
}

}  // namespace
}  // namespace zetpa
