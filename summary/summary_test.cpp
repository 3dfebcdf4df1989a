#include "summary/summary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <utility>
#include <vector>

#include "summary/columns.h"
#include "test_support/figures.h"

namespace zetpa {
namespace {

seed_row row(std::int32_t seed, std::int64_t jackpots, std::int64_t chains = 0,
             std::int64_t chain_total = 0) {
    seed_row r;
    r.seed = seed;
    r.spins = 1000;
    r.jackpots = jackpots;
    r.kakuhen_entries = jackpots / 2;
    r.chains = chains;
    r.chain_total = chain_total;
    return r;
}

TEST(Summary, NearestRankPercentiles) {
    // The smallest rank with at least p% of the values at or below it.
    EXPECT_EQ(rank_index(10, 1), 0u);
    EXPECT_EQ(rank_index(10, 5), 0u);
    EXPECT_EQ(rank_index(10, 25), 2u);
    EXPECT_EQ(rank_index(10, 50), 4u);
    EXPECT_EQ(rank_index(10, 75), 7u);
    EXPECT_EQ(rank_index(10, 99), 9u);
    EXPECT_EQ(rank_index(1, 1), 0u);
    EXPECT_EQ(rank_index(1, 99), 0u);
    EXPECT_EQ(rank_index(65536, 50), 32767u);
    EXPECT_EQ(rank_index(65536, 99), 64880u);  // 64880.64 rounded up, less one

    // Jackpots 1 to 100 in a shuffled seed order: percentile p is p.
    std::vector<seed_row> rows;
    for (std::int32_t s = 0; s < 100; ++s) rows.push_back(row(s, s * 37 % 100 + 1));
    figure_percentiles percentiles = percentiles_of(rows, figure::jackpots);
    for (std::size_t i = 0; i < percentile_points.size(); ++i)
        EXPECT_EQ(percentiles[i], percentile_points[i]);
}

TEST(Summary, PercentilesOfCountsAreTheSortedValuesAtTheirRanks) {
    // Counts are read off a table of counts where their span allows, by selection where it
    // does not: either way the value at each rank of the sorted values. Each case: the
    // longest dry spells of its runs, by a rule of the seed.
    const std::vector<std::pair<const char*, std::int64_t (*)(std::int64_t)>> cases = {
        {"ties in pairs, a rank at the end of each", [](std::int64_t s) { return (s + 1) / 2; }},
        {"ties over a narrow span", [](std::int64_t s) { return s * 7 % 13 / 4; }},
        {"a single value", [](std::int64_t) { return std::int64_t{2181}; }},
        {"a span of four times the runs", [](std::int64_t s) { return s == 999 ? 4000 : s % 5; }},
        {"a span wider than that", [](std::int64_t s) { return s == 999 ? 4001 : s % 5; }},
        {"spells of billions", [](std::int64_t s) { return s * 2654435761 % 4294967296; }},
    };
    for (const auto& [name, spell] : cases) {
        std::vector<seed_row> rows;
        std::vector<double> sorted;
        for (std::int32_t s = 0; s < 1000; ++s) {
            rows.push_back(row(s, 3));
            rows.back().longest_dry_spell = spell(s);
            sorted.push_back(static_cast<double>(spell(s)));
        }
        std::sort(sorted.begin(), sorted.end());
        figure_percentiles p = percentiles_of(rows, figure::longest_dry_spell);
        for (std::size_t i = 0; i < percentile_points.size(); ++i)
            EXPECT_EQ(p[i], sorted[rank_index(sorted.size(), percentile_points[i])])
                << name << ", percentile " << percentile_points[i];
    }
}

TEST(Summary, SpreadKeepsTheLowestSeedOfATieAndLeavesOutRunsWithoutTheFigure) {
    // Seeds 3 and 5 share the most jackpots, 4 and 8 the fewest; seed 6 has none.
    const std::vector<seed_row> rows = {row(3, 9, 2, 7), row(4, 1), row(5, 9, 1, 3), row(6, 0),
                                        row(8, 1, 4, 12)};
    figure_spread j = spread_of(rows, figure::jackpots);
    EXPECT_EQ(j.runs, 5u);
    EXPECT_EQ(j.left_out, 0u);
    EXPECT_EQ(j.min, 0);
    EXPECT_EQ(j.min_seed, 6);
    EXPECT_EQ(j.max, 9);
    EXPECT_EQ(j.max_seed, 3);
    EXPECT_DOUBLE_EQ(j.mean, 4);
    EXPECT_DOUBLE_EQ(j.deviation, std::sqrt((25.0 + 9 + 25 + 16 + 9) / 5));  // population

    figure_spread rate = spread_of(rows, figure::entry_rate);
    EXPECT_EQ(rate.runs, 4u);
    EXPECT_EQ(rate.left_out, 1u);  // no jackpot, no rate

    figure_spread chain = spread_of(rows, figure::average_chain_length);
    EXPECT_EQ(chain.runs, 3u);
    EXPECT_EQ(chain.left_out, 2u);
    EXPECT_DOUBLE_EQ(chain.min, 3);  // 12 over 4 at seed 8, 3 over 1 at seed 5
    EXPECT_EQ(chain.min_seed, 5);
    EXPECT_DOUBLE_EQ(chain.max, 3.5);

    standing s = standing_of(rows, figure::jackpots, 1);
    EXPECT_EQ(s.below, 1u);
    EXPECT_EQ(s.equal, 2u);
    EXPECT_EQ(s.above, 2u);

    std::vector<seed_row> none = {row(1, 0), row(2, 0)};
    EXPECT_EQ(spread_of(none, figure::average_dry_spell).runs, 0u);
    EXPECT_EQ(spread_of(none, figure::average_dry_spell).left_out, 2u);
}

TEST(Summary, SaysWhatItCoversAndWhatWasLeftOut) {
    const std::vector<seed_row> rows = {row(3, 9, 2, 7), row(4, 0), row(5, 2)};
    std::string full = survey_summary({{100000, -1}, 3, 3, false}, rows, 80, std::nullopt);
    EXPECT_EQ(full.rfind("Survey of 3 runs (seeds 3-5), each of 100000 spins\n", 0), 0u) << full;
    EXPECT_NE(full.find("average dry spell and entry rate leave out 1 run without a jackpot\n"),
              std::string::npos);
    EXPECT_NE(full.find("average chain length leaves out 2 runs without a chain\n"),
              std::string::npos);
    // One of each: the singular.
    const std::vector<seed_row> one_each = {row(3, 9, 2, 7), row(4, 0)};
    std::string single = survey_summary({{100000, -1}, 3, 2, false}, one_each, 80, std::nullopt);
    EXPECT_NE(single.find("\naverage dry spell and entry rate leave out 1 run without a jackpot\n"
                          "average chain length leaves out 1 run without a chain\n"),
              std::string::npos)
        << single;
    std::string partial =
        survey_summary({{0, 50}, 3, 10, true}, rows, 80, std::optional<seed_row>(row(9, 2)));
    // The verdict on the ranked seed first, then the survey's heading.
    EXPECT_EQ(partial.rfind("How unusual was seed 9's evening to 50 jackpots?\n", 0), 0u)
        << partial;
    EXPECT_NE(
        partial.find(
            "\nPARTIAL survey: 3 of 10 runs (seeds 3-5 of seeds 3-12), each to 50 jackpots\n"),
        std::string::npos)
        << partial;
    EXPECT_NE(partial.find("\nseed 9 "), std::string::npos);
    for (const std::string& summary : {full, partial}) {
        std::istringstream lines(summary);
        for (std::string line; std::getline(lines, line);) {
            EXPECT_LE(columns_of(line), 80u) << line;
        }
    }
    // Stopped before the first run was done: the heading alone.
    EXPECT_EQ(survey_summary({{0, 50}, 3, 10, true}, {}, 80, std::optional<seed_row>(row(9, 2))),
              "PARTIAL survey: no run of seeds 3-12 complete, each to 50 jackpots\n");
    EXPECT_EQ(survey_summary({{0, 50}, 7, 1, true}, {}, 80, std::nullopt),
              "PARTIAL survey: no run of seed 7 complete, each to 50 jackpots\n");
}

TEST(Summary, TablesFitIn80ColumnsAtTheWidestValues) {
    // Runs to 2147483647 jackpots: the counts take ten digits, their mean thirteen, wider
    // than their columns; each takes the blanks before it, the cells after it give up
    // theirs, and the row keeps to 80 columns (a full-width character taking two) with
    // each value whole.
    std::vector<seed_row> rows;
    for (std::int32_t seed = 0; seed < 3; ++seed) {
        seed_row r = row(seed, 2147483647, 300000000 + seed, 1500000000);
        r.spins = 440000000000 + seed;
        r.kakuhen_entries = 715827882 + seed;
        r.longest_chain = 40;
        r.longest_dry_spell = 6201;
        rows.push_back(r);
    }
    survey_table table =
        table_of({{0, 2147483647}, 0, 3, false}, rows, std::optional<seed_row>(rows[1]), nullptr);
    // A random machine's values beside them, as wide.
    table.has_theory = true;
    for (figure_entry& e : table.figures) {
        e.theory = theory_figure{e.spread.mean, e.spread.deviation, std::nullopt};
        if (e.ranked) e.ranked->random_percent = 50;
    }
    for (language lang : {language::english, language::japanese}) {
        std::string summary = summary_text(table, rows, 80, rows[1], {}, lang);
        for (const std::string& line : testing::lines_of(summary))
            EXPECT_LE(columns_of(line), 80u) << line;
        EXPECT_NE(summary.find(" 2147483647.00     0.00 2147483647   (0) 2147483647   (0)\n"),
                  std::string::npos)
            << summary;
    }
}

TEST(Summary, LegendSaysHowMuchTheRunsOverlap) {
    // Two runs of the whole cycle read every place twice; runs of 1000 draws from seeds 0
    // and 1 (far apart on the cycle) share none, and the legend says they share none
    // rather than that they are not independent; one of them with a whole-cycle run
    // shares 1000 of 2^32 places, some, though a tenth of a percent would read none.
    struct overlap_case {
        std::vector<std::int64_t> draws;
        const char* line;
    };
    const overlap_case cases[] = {
        {{cycle_length, cycle_length},
         "overlap: the runs start on one cycle of 2^32 draws; 100.0% of the draws they read "
         "are read by more than one run, so the runs are not all independent evenings"},
        {{1000, 1000},
         "overlap: the runs start on one cycle of 2^32 draws; no draw that one run reads is "
         "read by another"},
        {{cycle_length, 1000},
         "overlap: the runs start on one cycle of 2^32 draws; under 0.1% of the draws they "
         "read are read by more than one run, so the runs are not all independent "
         "evenings"},
    };
    for (const overlap_case& c : cases) {
        std::vector<seed_row> rows = {row(0, 9), row(1, 9)};
        rows[0].draws = c.draws[0];
        rows[1].draws = c.draws[1];
        std::string summary = survey_summary({{100000, -1}, 0, 2, false}, rows, 80, std::nullopt);
        EXPECT_NE(testing::unwrapped(summary).find(c.line), std::string::npos) << summary;
        EXPECT_NE(summary.find("\npercentiles: the value that this share of the runs reach"),
                  std::string::npos);
    }
}

TEST(Summary, StandingCountsHalfTheTiesBelow) {
    // Jackpots 1, 1, 2, 2, 2 and 3; kakuhen entries (half the jackpots) 0, 0, 1, 1, 1, 1;
    // average dry spells 1000, 1000, 500, 500, 500, 333.3.
    std::vector<seed_row> rows;
    std::int32_t seed = 0;
    for (std::int64_t jackpots : {1, 1, 2, 2, 2, 3}) rows.push_back(row(seed++, jackpots));
    struct case_ {
        std::vector<seed_row> rows;
        const char* figure;
        std::vector<std::string> words;  // value, below, equal, above, standing
    };
    const std::vector<seed_row> all_equal(4, row(0, 2));
    const case_ cases[] = {
        {rows, "jackpots", {"2", "2", "3", "1", "58.3%"}},
        {rows, "kakuhen entries", {"1", "2", "4", "0", "66.7%"}},
        {rows, "average dry spell", {"500.00", "1", "3", "2", "41.7%"}},
        {all_equal, "jackpots", {"2", "0", "4", "0", "50.0%"}},
        {{row(0, 1), row(1, 3), row(2, 4)}, "jackpots", {"2", "1", "0", "2", "33.3%"}},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.figure);
        std::string summary =
            survey_summary({{1000, -1}, 0, static_cast<std::int32_t>(c.rows.size()), false}, c.rows,
                           80, std::optional<seed_row>(row(9, 2)));
        auto at = summary.find("\nseed 9 ");
        ASSERT_NE(at, std::string::npos) << summary;
        EXPECT_EQ(testing::words_after(summary.substr(at), c.figure), c.words)
            << summary.substr(at);
    }
}

TEST(Summary, RandomStandingOfTheAverageDrySpellMirrorsTheJackpots) {
    // At a spin limit that leaves no run without a jackpot (at 20000 spins, one in 1e22)
    // the average dry spell is the spins over the jackpots, so it stands on a random
    // machine where the jackpots do, turned over: the two add up to 100%, each shown to a
    // tenth. The law holds the quotient in double precision; zetpa's value, through single
    // precision, would miss its tie (20000 / 97), whose chance is some 2.4%.
    const std::int64_t spins = 20000;
    const survey_theory theory = theory_at({spins, -1});
    std::vector<seed_row> rows = {row(0, 80), row(1, 97), row(2, 110)};
    seed_row ranked = row(9, 97);
    for (seed_row* r : {&rows[0], &rows[1], &rows[2], &ranked}) r->spins = spins;
    std::string summary = survey_summary({{spins, -1}, 0, 3, false}, rows, 80,
                                         std::optional<seed_row>(ranked), {}, &theory);
    auto at = summary.find("\nseed 9 ");
    ASSERT_NE(at, std::string::npos) << summary;
    std::vector<std::string> jackpots = testing::words_after(summary.substr(at), "jackpots");
    std::vector<std::string> dry = testing::words_after(summary.substr(at), "average dry spell");
    ASSERT_EQ(jackpots.size(), 6u) << summary.substr(at);
    ASSERT_EQ(dry.size(), 6u) << summary.substr(at);
    EXPECT_EQ(dry[0], "206.19");
    EXPECT_NEAR(std::stod(jackpots[5]) + std::stod(dry[5]), 100, 0.1 + 1e-9)
        << jackpots[5] << " and " << dry[5];
}

}  // namespace
}  // namespace zetpa
