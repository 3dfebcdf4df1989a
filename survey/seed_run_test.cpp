// The rows of single runs, held to what zetpa itself prints for the same seed and limits,
// and the search for a run's opening dry spells held to the plain loop.

#include "survey/seed_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "sim/no_events.h"
#include "summary/csv.h"
#include "test_support/capture.h"
#include "test_support/figures.h"
#include "test_support/plain_run.h"
#include "test_support/run_binary.h"

namespace zetpa {

void PrintTo(const seed_row& row, std::ostream* out) {
    *out << csv_row(row) << (row.begins_as_asked ? "begins as asked" : "does not begin as asked");
}

namespace {

// A row worked out from zetpa's list of jackpots (with -m) and its final report.
seed_row row_from_console(std::int32_t seed, const std::vector<std::string>& limit_args) {
    testing::scratch_dir dir;
    std::vector<std::string> args = {"-p", "-s" + std::to_string(seed), "-m", "-t"};
    args.insert(args.end(), limit_args.begin(), limit_args.end());
    testing::process_result r = testing::run_zetpa(args, dir);
    if (r.status != 0) throw std::runtime_error("zetpa failed");
    seed_row row;
    row.seed = seed;
    row.begins_as_asked = true;  // every run begins with an empty list of dry spells
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line) && line != "\r";) {
        std::istringstream fields(line);
        std::int64_t count = 0, dry = 0;
        if (fields >> count >> dry) row.longest_dry_spell = std::max(row.longest_dry_spell, dry);
    }
    row.spins = testing::number_after(r.out, "総回転数：");
    row.jackpots = testing::number_after(r.out, "大当り回数：");
    row.kakuhen_entries = testing::number_after(r.out, "確率変動突入数：");
    row.longest_chain = testing::number_after(r.out, "確率変動からの最大連ちゃん数：");
    row.chains = testing::number_after(r.out, "確率変動からの連ちゃんシリーズ総数：");
    // The histogram's rows, "[NN]:  count(share%)|bar", add up to the chain total.
    for (std::size_t at = 0; (at = r.out.find("\r\n[", at)) != std::string::npos; at += 3) {
        std::int64_t length = std::stoll(r.out.substr(at + 3));
        std::int64_t count = std::stoll(r.out.substr(r.out.find("]:", at) + 2));
        row.chain_total += length * count;
    }
    return row;
}

TEST(SeedRun, RowsEqualWhatZetpaReports) {
    struct limit_case {
        run_limits limits;
        std::vector<std::string> args;  // zetpa's options for the same limits
        std::vector<std::int32_t> seeds;
    };
    const limit_case cases[] = {
        // The fewest and the most jackpots and the longest dry spell at the default limit.
        {{}, {}, {1, 30042, 7262, 1270, 65535}},
        // Ends inside a chain, which counts in chains but not in the chain total.
        {{0, 12}, {"-w12"}, {1, 4}},
        {{0, 2}, {"-w2"}, {1}},
        {{1, -1}, {"-n1"}, {1}},                      // no jackpot
        {{5000, 20}, {"-w20", "-n5000"}, {7, 8, 9}},  // whichever limit comes first
        {{250000, -1}, {"-n250000"}, {12345}},
    };
    for (const limit_case& c : cases) {
        for (std::int32_t seed : c.seeds) {
            SCOPED_TRACE("seed " + std::to_string(seed) + " limits " +
                         std::to_string(c.limits.spin_limit) + "/" +
                         std::to_string(c.limits.jackpot_limit));
            seed_row row = survey_seed(c.limits, seed);
            row.draws = 0;  // zetpa does not say; held to the plain loop below
            EXPECT_EQ(row, row_from_console(seed, c.args));
        }
    }
}

TEST(SeedRun, DrawsAreTheStepsThePlainLoopTook) {
    // The plain loop's last state, found again from the seed one step at a time.
    const run_limits limits[] = {{}, {0, 12}, {1, -1}, {5000, 20}, {1000000, -1}};
    for (const run_limits& l : limits) {
        for (std::int32_t seed : {0, 1, 61, 65535}) {
            random_source plain;
            plain.seed_random(static_cast<std::uint16_t>(seed));
            no_events events;
            simulate_run_plain(l, plain, events);
            random_source stepping;
            stepping.seed_random(static_cast<std::uint16_t>(seed));
            std::int64_t steps = 0;
            for (; stepping.state() != plain.state(); ++steps) stepping.draw_raw();
            EXPECT_EQ(survey_seed(l, seed).draws, steps)
                << "seed " << seed << " limits " << l.spin_limit << "/" << l.jackpot_limit;
        }
    }
    // A run of 2^32 accepted draws or more has read the whole cycle, and so has one whose
    // rejected draws carry it past the cycle's end.
    EXPECT_EQ(draws_read(5, 5, cycle_length), cycle_length);
    EXPECT_EQ(draws_read(5, 7, 3 * cycle_length + 2), cycle_length);
    std::uint32_t start = 1234, end = random_source::stride(cycle_length + 99).apply(start);
    EXPECT_EQ(draws_read(start, end, cycle_length - 1), cycle_length);
    EXPECT_EQ(draws_read(start, random_source::stride(4000).apply(start), 3900), 4000);
}

TEST(SeedRun, OpeningFoundAsThePlainLoopBeginsAndWithRunsCutShort) {
    const run_limits limits;                          // the default: 100000 spins
    const std::vector<std::int64_t> opening = {175};  // seed 1's first dry spell
    int found = 0;
    for (std::int32_t seed = 0; seed < 3000; ++seed) {
        run_limits first_jackpot;
        first_jackpot.jackpot_limit = 1;
        bool expected =
            plain_dry_spells(static_cast<std::uint16_t>(seed), first_jackpot) == opening;
        found += expected;
        ASSERT_EQ(
            survey_seed(opening_limits(limits, opening.size()), seed, opening).begins_as_asked,
            expected)
            << "seed " << seed;
    }
    EXPECT_GT(found, 1);
    const std::vector<std::int64_t> seed1 = {175, 12, 8, 64};
    EXPECT_TRUE(survey_seed(limits, 1, seed1).begins_as_asked);
    EXPECT_FALSE(survey_seed(limits, 1, std::vector<std::int64_t>{175, 12, 9}).begins_as_asked);
    // A run that ends before its opening is complete does not begin with it.
    EXPECT_FALSE(survey_seed({0, 3}, 1, seed1).begins_as_asked);
    EXPECT_EQ(opening_limits({0, 3}, 4).jackpot_limit, 3);
    EXPECT_EQ(opening_limits({5000, -1}, 4).jackpot_limit, 4);
    EXPECT_EQ(opening_limits({5000, -1}, 4).spin_limit, 5000);
}

}  // namespace
}  // namespace zetpa
