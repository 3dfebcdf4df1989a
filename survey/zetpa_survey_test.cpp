// Tests of the zetpa-survey program as a user runs it: outputs, statuses and bad usage.
// Signals, pipes and terminals: zetpa_survey_signals_test.cpp.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>

#include "survey/csv.h"
#include "survey/seed_run.h"
#include "test_support/run_survey.h"

namespace zetpa::testing {
namespace {

// Runs the program with no limits given and holds its summary against figures worked out afresh
// from the CSV rows, against known extremes, and against single rows picked by seed.
TEST(ZetpaSurvey, WholeDefaultSurveyHasTheKnownExtremes) {
    scratch_dir dir;
    process_result r = run_survey({"--csv", "rows.csv"}, dir);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    std::vector<std::string> rows = lines_of(read_file(dir / "rows.csv"));
    // The header and one row for each of the 65536 seeds, in seed order, so that the row of seed s
    // is rows[1 + s].
    ASSERT_EQ(rows.size(), 65537u);
    // The mean and the population deviation of the jackpots, worked out from the rows.
    double sum = 0, squares = 0;
    std::vector<double> jackpots;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        // The third column starts after the second comma: in "1,100000,503,155,..." that is at
        // index 9, and stod reads 503 and stops at the next comma.
        std::size_t field = rows[i].find(',', rows[i].find(',') + 1) + 1;
        jackpots.push_back(std::stod(rows[i].substr(field)));
        sum += jackpots.back();
    }
    double mean = sum / 65536;
    // The deviations need the final mean, hence a second pass over the jackpots kept from the
    // first.
    for (double j : jackpots) squares += (j - mean) * (j - mean);
    char expected[64];
    // Both figures are compared as text at two decimals, so a difference in rounding fails as
    // well.
    std::snprintf(expected, sizeof expected, "%.2f %.2f", mean, std::sqrt(squares / 65536));
    // Figures measured with the plain loop: jackpots from 344 (seed 30042) to 675 (seed
    // 7262), median 487; the longest dry spell of a run from 1249 to 6201.
    std::vector<std::string> j = words_after(r.out, "jackpots");
    ASSERT_EQ(j.size(), 6u);
    EXPECT_EQ(j[0] + " " + j[1], expected);
    EXPECT_EQ(j[2] + j[3] + j[4] + j[5], "344(30042)675(7262)");
    // An earlier line of the summary has the word too, so the search starts at the percentiles.
    std::vector<std::string> median =
        words_after(r.out.substr(r.out.find("percentiles")), "jackpots");
    ASSERT_EQ(median.size(), 7u);
    EXPECT_EQ(median[3], "487");
    std::vector<std::string> dry = words_after(r.out, "longest dry spell");
    ASSERT_GE(dry.size(), 6u);
    EXPECT_EQ(dry[2], "1249");
    EXPECT_EQ(dry[4], "6201");
    EXPECT_EQ(
        rows[0],
        "seed,spins,jackpots,kakuhen_entries,chains,chain_total,longest_chain,longest_dry_spell");
    // The first 17 characters are the seed, spins and jackpots with their commas, which ties the
    // lowest count to its seed.
    EXPECT_EQ(rows[1 + 30042].substr(0, 17), "30042,100000,344,");
    EXPECT_EQ(rows[1 + 1], "1,100000,503,155,71,338,17,2181");  // as zetpa -s1 -t reports it
}

TEST(ZetpaSurvey, OutputDoesNotDependOnTheThreads) {
    scratch_dir dir;
    const std::vector<std::string> survey = {"--seeds", "100-499", "--spins",
                                             "30000",   "--rank",  "7"};
    const std::vector<std::string> rows = {"--seeds", "100-499", "--spins", "30000", "--csv", "-"};
    std::string summary, csv;
    // One thread sets the reference; 7 does not divide the 400 seeds evenly, and 400 is a thread
    // for each seed.
    for (const char* threads : {"1", "2", "7", "400"}) {
        SCOPED_TRACE(threads);
        std::vector<std::string> a = survey, b = rows;
        a.insert(a.end(), {"--threads", threads});
        b.insert(b.end(), {"--threads", threads});
        process_result s = run_survey(a, dir), c = run_survey(b, dir);
        ASSERT_EQ(s.status, 0);
        ASSERT_EQ(c.status, 0);
        EXPECT_EQ(s.err + c.err, "");
        // The first pass keeps its output, and the later ones must match it byte for byte.
        if (summary.empty()) summary = s.out, csv = c.out;
        EXPECT_TRUE(s.out == summary);
        EXPECT_TRUE(c.out == csv);
    }
    // The rows are the library's rows of single runs, in seed order.
    std::string expected = csv_header();
    // The limits are 30000 spins and, by -1, no jackpot limit, as the command line above asks.
    for (std::int32_t seed = 100; seed <= 499; ++seed)
        expected += csv_row(survey_seed({30000, -1}, seed));
    EXPECT_TRUE(csv == expected);
}

// Ten rows are far shorter than the 100000 characters already there, so without the emptying a
// tail of x would follow them.
TEST(ZetpaSurvey, CsvThatExistedLongerIsEmptiedFirst) {
    scratch_dir dir;
    write_file(dir / "rows.csv", std::string(100000, 'x'));
    process_result r = run_survey({"--seeds", "0-9", "--spins", "1000", "--csv", "rows.csv"}, dir);
    ASSERT_EQ(r.status, 0) << r.err;
    std::string expected = csv_header();
    for (std::int32_t seed = 0; seed <= 9; ++seed)
        expected += csv_row(survey_seed({1000, -1}, seed));
    EXPECT_EQ(read_file(dir / "rows.csv"), expected);
}

TEST(ZetpaSurvey, FindListsTheSeedsWithTheirReplayCommands) {
    scratch_dir dir;
    // Seed 1 begins with dry spells of 175, 12 and 8.
    process_result r = run_survey({"--find", "175,12", "--jackpots", "30"}, dir);
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> found = lines_of(r.out);
    ASSERT_FALSE(found.empty());
    // rfind from position 0 can match only at the start of the line, so 0 means that the line
    // begins with the text.
    EXPECT_EQ(found[0].rfind("seed ", 0), 0u);
    for (const std::string& line : found) {
        // For "seed 1: zetpa -s1 -w30" the number is read from index 5 up to the colon, and the
        // command starts two characters past it.
        std::int32_t seed = std::stoi(line.substr(5));
        std::string command = line.substr(line.find(": ") + 2);
        EXPECT_EQ(command, "zetpa -s" + std::to_string(seed) + " -w30");
        // The command, run, begins as asked.
        process_result z = run_zetpa({"-p", "-m", "-s" + std::to_string(seed), "-w30"}, dir);
        std::vector<std::string> jackpots = lines_of(z.out);
        ASSERT_GE(jackpots.size(), 2u);
        // The expected lines keep the carriage return that zetpa writes before the line's end.
        EXPECT_EQ(jackpots[0], "       1   175\r");
        EXPECT_EQ(jackpots[1], "       2    12\r");
    }
    EXPECT_NE(r.out.find("seed 1: zetpa -s1 -w30\n"), std::string::npos);

    // Five jackpots on the first five spins: no seed.
    r = run_survey({"--find", "1,1,1,1,1"}, dir);
    // A search that looked everywhere and found nothing has a status of its own, apart from the 2
    // of bad usage.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
}

TEST(ZetpaSurvey, BadUsageIsOneLineAndStatusTwo) {
    const std::vector<std::vector<std::string>> cases = {
        {"--spins", "12x"},  {"--spins", "0"},
        {"--jackpots", "0"}, {"--seeds", "0-70000"},
        {"--threads", "-2"}, {"--find", "1,,2"},
        {"--frobnicate"},    {"--csv", "no/such/dir/rows.csv"},
    };
    for (const auto& args : cases) {
        // The unknown option stands alone, without a value to show.
        SCOPED_TRACE(args[0] + " " + (args.size() > 1 ? args[1] : ""));
        // A fresh directory for each case, so that no file of an earlier one can be taken for its
        // own.
        scratch_dir dir;
        process_result r = run_survey(args, dir);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind("zetpa-survey: ", 0), 0u) << r.err;
        EXPECT_EQ(lines_of(r.err).size(), 1u) << r.err;
        EXPECT_FALSE(std::filesystem::exists(dir / "rows.csv"));
    }
    scratch_dir dir;
    // Help and version are answers, not errors: status 0, with the text on standard output.
    process_result help = run_survey({"--help"}, dir);
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--find D1,D2,..."), std::string::npos);
    process_result version = run_survey({"--version"}, dir);
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("zetpa-survey ", 0), 0u);
}

}  // namespace
}  // namespace zetpa::testing
