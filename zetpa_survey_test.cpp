// Tests of the zetpa-survey program as a user runs it: outputs, statuses and bad usage.
// Signals, pipes and terminals: zetpa_survey_signals_test.cpp.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "report/real_format.h"
#include "summary/csv.h"
#include "summary/summary.h"
#include "survey/seed_run.h"
#include "test_support/run_survey.h"
#include "theory/theory.h"

namespace zetpa::testing {
namespace {

TEST(ZetpaSurvey, WholeDefaultSurveyHasTheKnownExtremes) {
    scratch_dir dir;
    process_result r = run_survey({"--csv", "rows.csv"}, dir);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    std::vector<std::string> rows = lines_of(read_file(dir / "rows.csv"));
    ASSERT_EQ(rows.size(), 65537u);
    // The mean and the population deviation of the jackpots, worked out from the rows.
    double sum = 0, squares = 0;
    std::vector<double> jackpots;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        std::size_t field = rows[i].find(',', rows[i].find(',') + 1) + 1;
        jackpots.push_back(std::stod(rows[i].substr(field)));
        sum += jackpots.back();
    }
    double mean = sum / 65536;
    for (double j : jackpots) squares += (j - mean) * (j - mean);
    char expected[64];
    std::snprintf(expected, sizeof expected, "%.2f %.2f", mean, std::sqrt(squares / 65536));
    // Figures measured with the plain loop: jackpots from 344 (seed 30042) to 675 (seed
    // 7262), median 487; the longest dry spell of a run from 1249 to 6201.
    std::vector<std::string> j = words_after(r.out, "jackpots");
    ASSERT_EQ(j.size(), 6u);
    EXPECT_EQ(j[0] + " " + j[1], expected);
    EXPECT_EQ(j[2] + j[3] + j[4] + j[5], "344(30042)675(7262)");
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
    EXPECT_EQ(rows[1 + 30042].substr(0, 17), "30042,100000,344,");
    EXPECT_EQ(rows[1 + 1], "1,100000,503,155,71,338,17,2181");  // as zetpa -s1 -t reports it
}

TEST(ZetpaSurvey, OutputDoesNotDependOnTheThreads) {
    scratch_dir dir;
    const std::vector<std::string> survey = {"--seeds", "100-499", "--spins",
                                             "30000",   "--rank",  "7"};
    const std::vector<std::string> rows = {"--seeds", "100-499", "--spins", "30000", "--csv", "-"};
    std::string summary, csv;
    // Every run made whole, then the shared path walked, on as many threads.
    for (const char* threads : {"1", "2", "7", "400", "3 path", "16 path"}) {
        SCOPED_TRACE(threads);
        std::vector<std::string> a = survey, b = rows;
        std::string count = threads;
        if (count.ends_with(" path")) {
            count.resize(count.find(' '));
            a.insert(a.end(), {"--method", "path"});
            b.insert(b.end(), {"--method", "path"});
        }
        a.insert(a.end(), {"--threads", count});
        b.insert(b.end(), {"--threads", count});
        process_result s = run_survey(a, dir), c = run_survey(b, dir);
        ASSERT_EQ(s.status, 0);
        ASSERT_EQ(c.status, 0);
        EXPECT_EQ(s.err + c.err, "");
        if (summary.empty()) summary = s.out, csv = c.out;
        EXPECT_TRUE(s.out == summary);
        EXPECT_TRUE(c.out == csv);
    }
    // The rows are the library's rows of single runs, in seed order.
    std::string expected = csv_header();
    for (std::int32_t seed = 100; seed <= 499; ++seed)
        expected += csv_row(survey_seed({30000, -1}, seed));
    EXPECT_TRUE(csv == expected);
}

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

TEST(ZetpaSurvey, BothMethodsGiveTheSameBytes) {
    // Each case writes its CSV into a file and its summary (or the seeds found) on
    // standard output, or its CSV there.
    const std::vector<std::vector<std::string>> cases = {
        {"--seeds", "0-1999", "--spins", "1000000", "--rank", "3", "--csv", "rows.csv"},
        {"--seeds", "64000-65535", "--jackpots", "5000", "--spins", "1500000", "--csv", "-"},
        {"--seeds", "0-9999", "--find", "175,12", "--spins", "150000", "--csv", "rows.csv"},
        {"--seeds", "12345", "--spins", "0", "--jackpots", "3000", "--rank", "3"},
        // Seed 3 ends its million spins with the dry spells 765 and 595.
        {"--seeds", "0-3999", "--find-end", "765,595", "--spins", "1000000"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args[1] + " " + args[3]);
        std::string out, csv;
        for (const char* method : {"direct", "path"}) {
            scratch_dir dir;
            std::vector<std::string> a = args;
            a.insert(a.end(), {"--method", method});
            process_result r = run_survey(a, dir);
            ASSERT_EQ(r.status, 0) << method << ": " << r.err;
            EXPECT_EQ(r.err, "");
            std::string rows = read_file(dir / "rows.csv");
            if (out.empty()) {
                out = r.out;
                csv = rows;
            } else {
                EXPECT_TRUE(r.out == out) << r.out;
                EXPECT_TRUE(rows == csv);
            }
        }
        EXPECT_FALSE(out.empty());
    }
}

// The values of zetpa's final statistics, in their order: each line's text after its
// full-width colon (U+FF1A, 0x81 0x46 in Shift-JIS), the banner's line left out.
std::vector<std::string> final_report_values(const std::string& out) {
    std::vector<std::string> values;
    for (std::string line : lines_of(out)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::size_t colon = line.find("\x81\x46");
        if (colon != std::string::npos) values.push_back(line.substr(colon + 2));
    }
    if (values.size() > 8) values.erase(values.begin(), values.end() - 8);
    for (std::string& v : values) v.erase(0, v.find_first_not_of(' '));
    return values;
}

TEST(ZetpaSurvey, RankedFiguresShowZetpasOwnDigits) {
    // Seeds whose ratios printf would round otherwise than zetpa: 61's average chain
    // length is 5.125 (zetpa 5.13), 1247's entry rate 159/480 = 0.33125 (zetpa 0.3313);
    // at ten million spins 15648's and 26916's average chain lengths end in a 5 too.
    struct limit_case {
        std::vector<std::string> survey_limit, zetpa_limit;
        std::vector<std::int32_t> seeds;
    };
    const std::vector<limit_case> cases = {
        {{}, {}, {0, 1, 61, 138, 1247, 1643, 7262, 30042}},
        {{"--spins", "10000000"}, {"-n10000000"}, {61, 1247, 15648, 26916}},
    };
    scratch_dir dir;
    for (const limit_case& c : cases) {
        for (std::int32_t seed : c.seeds) {
            SCOPED_TRACE(seed);
            std::string s = std::to_string(seed);
            std::vector<std::string> survey_args = {"--seeds", s, "--rank", s};
            survey_args.insert(survey_args.end(), c.survey_limit.begin(), c.survey_limit.end());
            std::vector<std::string> zetpa_args = {"-p", "-b", "-s" + s};
            zetpa_args.insert(zetpa_args.end(), c.zetpa_limit.begin(), c.zetpa_limit.end());
            process_result survey = run_survey(survey_args, dir);
            process_result z = run_zetpa(zetpa_args, dir);
            ASSERT_EQ(survey.status, 0) << survey.err;
            std::vector<std::string> report = final_report_values(z.out);
            ASSERT_EQ(report.size(), 8u) << z.out;
            std::string ranked = survey.out.substr(survey.out.find("\nseed " + s));
            // zetpa's order: spins, jackpots, average dry spell, kakuhen entries, entry
            // rate, average chain length, longest chain, chains.
            const std::vector<std::pair<std::string, std::size_t>> figures = {
                {"jackpots", 1},   {"average dry spell", 2},    {"kakuhen entries", 3},
                {"entry rate", 4}, {"average chain length", 5}, {"longest chain", 6},
                {"chains", 7},
            };
            for (const auto& [label, at] : figures) {
                std::vector<std::string> words = words_after(ranked, label);
                ASSERT_FALSE(words.empty()) << label;
                EXPECT_EQ(words[0], report[at]) << label;
            }
        }
    }
}

TEST(ZetpaSurvey, HistogramsMarkTheRankedBinAndTheExpectedCounts) {
    scratch_dir dir;
    process_result r = run_survey({"--seeds", "0-1999", "--rank", "1"}, dir);
    ASSERT_EQ(r.status, 0) << r.err;
    // Seed 1 has 503 jackpots and a longest dry spell of 2181.
    const std::pair<const char*, const char*> histograms[] = {
        {"\njackpots per run: runs in each bin\n", "500-519 |"},
        {"\nlongest dry spell per run: runs in each bin\n", "2000-2499 |"},
    };
    for (const auto& [title, ranked_bin] : histograms) {
        SCOPED_TRACE(title);
        std::size_t at = r.out.find(title);
        ASSERT_NE(at, std::string::npos) << r.out;
        std::vector<std::string> lines = lines_of(r.out.substr(at + 1));
        ASSERT_GE(lines.size(), 4u);
        EXPECT_EQ(lines[1], "(* a truly random machine's count, < seed 1's bin)");
        int ranked = 0;
        for (std::size_t i = 2; i < lines.size() && !lines[i].empty(); ++i) {
            const std::string& line = lines[i];
            // One expected-count mark in every bin's line.
            EXPECT_EQ(std::count(line.begin(), line.end(), '*'), 1) << line;
            bool marked = line.find(" <") != std::string::npos;
            ranked += marked;
            EXPECT_EQ(marked, line.find(ranked_bin) != std::string::npos) << line;
        }
        EXPECT_EQ(ranked, 1);
    }
    // The legend names what the rows and columns beside the survey's are.
    for (const char* legend :
         {"\ntruly random: what a truly random machine", "\npercentile rank: the share",
          "\ntruly random rank: the same on a truly random machine", "\nluck: more jackpots",
          "\noverlap: the runs start"})
        EXPECT_NE(r.out.find(legend), std::string::npos) << legend;
    // Every line, legend and histograms included, within 80 columns.
    for (const std::string& line : lines_of(r.out)) {
        std::size_t columns = 0;
        for (char c : line) columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        EXPECT_LE(columns, 80u) << line;
    }
}

TEST(ZetpaSurvey, FindListsTheSeedsWithTheirReplayCommands) {
    scratch_dir dir;
    // Seed 1 begins with dry spells of 175, 12 and 8.
    process_result r = run_survey({"--find", "175,12", "--jackpots", "30"}, dir);
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> found = lines_of(r.out);
    ASSERT_GE(found.size(), 2u);
    EXPECT_EQ(found[0].rfind("seed ", 0), 0u);
    // The last line says how many match.
    EXPECT_EQ(found.back(), std::to_string(found.size() - 1) + " of the 65536 seeds match.");
    found.pop_back();
    for (const std::string& line : found) {
        std::int32_t seed = std::stoi(line.substr(5));
        std::string commands = line.substr(line.find(": ") + 2);
        EXPECT_EQ(commands, "zetpa -s" + std::to_string(seed) +
                                " -w30; zetpa-survey --jackpots 30 --rank " + std::to_string(seed));
        // The command, run, begins as asked.
        process_result z = run_zetpa({"-p", "-m", "-s" + std::to_string(seed), "-w30"}, dir);
        std::vector<std::string> jackpots = lines_of(z.out);
        ASSERT_GE(jackpots.size(), 2u);
        EXPECT_EQ(jackpots[0], "       1   175\r");
        EXPECT_EQ(jackpots[1], "       2    12\r");
    }
    EXPECT_NE(r.out.find("seed 1: zetpa -s1 -w30; zetpa-survey --jackpots 30 --rank 1\n"),
              std::string::npos);

    // Five jackpots on the first five spins: no seed, and one line that says so.
    r = run_survey({"--find", "1,1,1,1,1"}, dir);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err,
              "zetpa-survey: no run of seeds 0-65535 begins with the dry spells 1,1,1,1,1\n");
    r = run_survey({"--find", "175", "--seeds", "2"}, dir);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "zetpa-survey: no run of seed 2 begins with the dry spells 175\n");
}

TEST(ZetpaSurvey, BadUsageIsOneLineAndStatusTwo) {
    const std::vector<std::vector<std::string>> cases = {
        {"--spins", "12x"},
        {"--spins", "0"},
        {"--jackpots", "0"},
        {"--seeds", "0-70000"},
        {"--threads", "-2"},
        {"--find", "1,,2"},
        {"--frobnicate"},
        {"--csv", "no/such/dir/rows.csv"},
        {"--csv", "no/such\x1b[2J/rows.csv"},
        {"--theory", "--seeds", "5"},
        {"--theory", "--rank", "1"},
        {"--theory", "--csv", "rows.csv"},
        {"--theory", "--find", "175"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args[0] + " " + (args.size() > 1 ? args[1] : ""));
        scratch_dir dir;
        process_result r = run_survey(args, dir);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind("zetpa-survey: ", 0), 0u) << r.err;
        EXPECT_EQ(lines_of(r.err).size(), 1u) << r.err;
        EXPECT_FALSE(std::filesystem::exists(dir / "rows.csv"));
    }
    // A file name is echoed as any value is, in quotes, with '?' for a control character.
    scratch_dir bad;
    EXPECT_EQ(run_survey({"--csv", "no/such\x1b[2J/rows.csv"}, bad)
                  .err.rfind("zetpa-survey: 'no/such?[2J/rows.csv': ", 0),
              0u);
    scratch_dir dir;
    process_result help = run_survey({"--help"}, dir);
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--find D1,D2,..."), std::string::npos);
    process_result version = run_survey({"--version"}, dir);
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("zetpa-survey ", 0), 0u);
}

TEST(ZetpaSurvey, TheSummaryShowsTheTheoryUnderEachFigure) {
    scratch_dir dir;
    process_result r = run_survey({"--seeds", "0-99", "--rank", "5"}, dir);
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> lines = lines_of(r.out);
    survey_theory theory = theory_at({100000, -1});
    // In both tables, the theory's row comes right under its figure's.
    int rows = 0;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (lines[i].rfind("  truly random ", 0) != 0) continue;
        ++rows;
        EXPECT_NE(lines[i - 1].rfind("  ", 0), 0u) << lines[i - 1];
    }
    EXPECT_EQ(rows, 16);
    EXPECT_NE(r.out.find("\n  truly random         487.15    37.58\n"), std::string::npos) << r.out;
    seed_row five = survey_seed({100000, -1}, 5);
    std::vector<std::string> ranked;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].rfind("seed 5 ", 0) == 0) ranked = words_after(lines[i + 1], "jackpots");
    ASSERT_EQ(ranked.size(), 6u) << r.out;
    EXPECT_EQ(ranked[0], std::to_string(five.jackpots));
    double random = law_standing(*theory[figure::jackpots].law, static_cast<double>(five.jackpots));
    EXPECT_EQ(ranked[5], format_real(random * 100, 0, 1) + "%");
}

TEST(ZetpaSurvey, TheoryAloneMakesNoRun) {
    scratch_dir dir;
    process_result r = run_survey({"--theory"}, dir);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, theory_lines(theory_at({100000, -1})));
    std::vector<std::string> lines = lines_of(r.out);
    ASSERT_EQ(lines.size(), 8u) << r.out;
    EXPECT_EQ(lines[0], "jackpots\t487.150\t37.576\t402\t426\t461\t487\t512\t550\t577");
}

}  // namespace
}  // namespace zetpa::testing
