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

TEST(EveningEnd, APointAtTheSpinLimitIsWhereTheEveningEnded) {
    // A table's closing row gives the evening's jackpots and its last spin, the limit,
    // which is seldom a jackpot's: seed 1's 100000 spins close with "192 127 30 : 503
    // 100000". Its 503rd jackpot came before spin 100000, and the row places it all the
    // same, with its last cells too.
    const run_limits evening{100000, -1};
    const seed_row one = survey_seed(evening, 1);
    ASSERT_EQ(one.spins, evening.spin_limit);
    const std::vector<std::int64_t> spells = plain_dry_spells(1, evening);
    evening_end closing;
    closing.at_jackpot = static_cast<std::int32_t>(one.jackpots);
    closing.at_spin = evening.spin_limit;
    evening_end closing_with_cells = closing;
    closing_with_cells.last_dry_spells.assign(spells.end() - 3, spells.end());
    evening_end one_jackpot_fewer = closing;
    *one_jackpot_fewer.at_jackpot -= 1;
    evening_end other_cells = closing_with_cells;
    other_cells.last_dry_spells.back() += 1;
    struct end_case {
        const char* what;
        std::int32_t seed;
        const evening_end& end;
        bool ends;
    };
    const end_case cases[] = {
        {"the closing row", 1, closing, true},
        {"the closing row with its cells", 1, closing_with_cells, true},
        {"a jackpot fewer", 1, one_jackpot_fewer, false},
        {"other cells", 1, other_cells, false},
    };
    for (const end_case& c : cases) EXPECT_EQ(ends_so(evening, c.seed, c.end), c.ends) << c.what;
    // The row alone is the evening's jackpots at its end: another seed of as many ends so.
    std::int32_t other = 2;
    while (survey_seed(evening, other).jackpots != one.jackpots) ++other;
    EXPECT_TRUE(ends_so(evening, other, closing)) << other;
    EXPECT_FALSE(ends_so(evening, other, closing_with_cells)) << other;
    // An evening whose last jackpot came on the limit's spin, the first such at 2000
    // spins: its closing row is that jackpot's row too.
    const run_limits short_evening{2000, -1};
    bool found = false;
    for (std::int32_t seed = 0; seed < 65536 && !found; ++seed) {
        std::vector<std::int64_t> own =
            plain_dry_spells(static_cast<std::uint16_t>(seed), short_evening);
        std::int64_t last_at = 0;
        for (std::int64_t d : own) last_at += d;
        if (last_at != short_evening.spin_limit) continue;
        found = true;
        evening_end on_the_spin;
        on_the_spin.at_jackpot = static_cast<std::int32_t>(own.size());
        on_the_spin.at_spin = short_evening.spin_limit;
        on_the_spin.last_dry_spells = {own.back()};
        EXPECT_TRUE(ends_so(short_evening, seed, on_the_spin)) << seed;
    }
    EXPECT_TRUE(found);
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
