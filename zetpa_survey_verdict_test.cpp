// Tests of zetpa-survey as a person asks it "how unusual was my evening?": the verdict
// that --rank puts first, against golden files, and the seeds found from an evening's end.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "summary/columns.h"
#include "test_support/plain_run.h"
#include "test_support/run_survey.h"

namespace zetpa::testing {
namespace {

namespace fs = std::filesystem;

// Compares with a golden file; ZETPA_UPDATE_GOLDEN=1 rewrites it instead.
void expect_golden(const std::string& actual, const std::string& name) {
    fs::path path = fs::path(ZETPA_TESTDATA) / name;
    if (std::getenv("ZETPA_UPDATE_GOLDEN")) write_file(path, actual);
    ASSERT_TRUE(fs::exists(path)) << path;
    EXPECT_TRUE(read_file(path) == actual) << "output differs from " << path << ":\n" << actual;
}

// The output up to the survey's heading: the verdict.
std::string verdict_of(const std::string& out, const std::string& heading) {
    std::size_t at = out.find("\n\n" + heading);
    return at == std::string::npos ? out : out.substr(0, at + 1);
}

TEST(ZetpaSurveyVerdict, AnswersFirstAtShortDefaultAndLongLimits) {
    struct verdict_case {
        std::vector<std::string> args;
        const char* golden;
    };
    // At 2000 and 100000 spins zetpa's evenings spread as a random machine's; at 167535445
    // spins (an evening stopped after that many) the rankings part, the runs sharing all
    // their draws; 400 seeds are ranked among as 400 evenings; to a jackpot limit the
    // jackpots are every evening's, and at 300 spins seed 5 has no jackpot, so no dry spell
    // at all.
    const verdict_case cases[] = {
        {{"--spins", "2000", "--rank", "1"}, "survey_verdict_n2000_seed1.txt"},
        {{"--rank", "44887"}, "survey_verdict_default_seed44887.txt"},
        {{"--spins", "167535445", "--rank", "44887"}, "survey_verdict_n167535445_seed44887.txt"},
        {{"--seeds", "100-499", "--spins", "30000", "--rank", "7"},
         "survey_verdict_seeds100-499_seed7.txt"},
        {{"--jackpots", "3000", "--rank", "3"}, "survey_verdict_w3000_seed3.txt"},
        {{"--spins", "300", "--rank", "5"}, "survey_verdict_n300_seed5.txt"},
    };
    scratch_dir dir;
    for (const verdict_case& c : cases) {
        SCOPED_TRACE(c.golden);
        process_result r = run_survey(c.args, dir);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out.rfind("How unusual was seed ", 0), 0u);
        expect_golden(verdict_of(r.out, "Survey of "), c.golden);
    }
    // In Japanese where the locale asks for it, in the page's words.
    process_result ja =
        run_survey_in("ja_JP.UTF-8", {"--spins", "167535445", "--rank", "44887"}, dir);
    ASSERT_EQ(ja.status, 0) << ja.err;
    expect_golden(verdict_of(ja.out, "調査: "), "survey_verdict_n167535445_seed44887_ja.txt");
}

// The text that follows `marker` in `document`, from `open` after it up to `close`; empty
// when either is missing.
std::string block_after(const std::string& document, const std::string& marker,
                        const std::string& open, const std::string& close) {
    std::size_t at = document.find(marker);
    if (at == std::string::npos) return {};
    std::size_t begin = document.find(open, at);
    if (begin == std::string::npos) return {};
    begin += open.size();
    std::size_t end = document.find(close, begin);
    return end == std::string::npos ? std::string() : document.substr(begin, end - begin);
}

// A manual page's lines as they render: its one escape in the examples, \-, a minus.
std::string as_rendered(std::string roff) {
    for (std::size_t at; (at = roff.find("\\-")) != std::string::npos;) roff.erase(at, 1);
    return roff;
}

TEST(ZetpaSurveyVerdict, TheDocumentsShowWhatTheProgramWrites) {
    // The README and the manual page quote the verdict and the summary as examples; each
    // is the program's output at those limits, byte for byte, as the program says it now.
    const fs::path source = fs::path(ZETPA_TESTDATA).parent_path();
    const std::string readme = read_file(source / "README.md");
    const std::string page = read_file(source / "zetpa-survey.1");
    scratch_dir dir;
    process_result seed1 = run_survey({"--rank", "1"}, dir);
    process_result seed44887 = run_survey({"--spins", "167535445", "--rank", "44887"}, dir);
    ASSERT_EQ(seed1.status, 0) << seed1.err;
    ASSERT_EQ(seed44887.status, 0) << seed44887.err;
    const std::string verdict1 = verdict_of(seed1.out, "Survey of ");
    const std::string verdict44887 = verdict_of(seed44887.out, "Survey of ");
    const std::string ranked1 = seed1.out.substr(
        seed1.out.find("\n                                                           percentile"
                       " rank\n") +
        1);
    const std::string legend1 = ranked1.substr(0, ranked1.find("\n\njackpots per run") + 1);
    struct quote {
        const char* where;
        std::string quoted, written;
    };
    const quote quotes[] = {
        {"README, the whole summary of seed 1",
         block_after(readme, "`zetpa-survey --rank 1`:", "```\n", "```"), seed1.out},
        {"README, the verdict of seed 44887",
         block_after(readme, "answers in its first lines:", "```\n", "```"), verdict44887},
        {"manual, the verdict of seed 44887",
         as_rendered(block_after(page, "167535445 \\-\\-rank 44887\"", ".in 0\n", ".in\n")),
         verdict44887},
        {"manual, the verdict of seed 1",
         as_rendered(block_after(page, "begins with the verdict:", ".in 0\n", ".in\n")), verdict1},
        {"manual, seed 1's table and the legend",
         as_rendered(block_after(page, "and then the two histograms:", ".in 0\n", ".in\n")),
         legend1},
    };
    for (const quote& q : quotes) {
        SCOPED_TRACE(q.where);
        EXPECT_NE(q.quoted, "");
        EXPECT_TRUE(q.quoted == q.written) << "quoted:\n"
                                           << q.quoted << "\nwritten:\n"
                                           << q.written;
    }
}

TEST(ZetpaSurveyVerdict, TheLocaleChoosesTheLanguage) {
    // As GNU tools read it: LC_ALL first, then LC_MESSAGES, then LANG; ja_* is Japanese,
    // but for a code set other than UTF-8, in which the Japanese texts would be garbage.
    scratch_dir dir;
    struct locale_case {
        const char* locale;
        bool japanese;
    };
    const locale_case cases[] = {
        {"ja_JP.UTF-8", true},  {"ja", true},          {"ja_JP.utf8", true},   {"ja_JP", true},
        {"ja_JP.eucJP", false}, {"ja_JP.SJIS", false}, {"ja.EUC-JP@x", false}, {"C", false},
        {"en_US.UTF-8", false}, {"jam", false},
    };
    for (const locale_case& c : cases) {
        process_result help = run_survey_in(c.locale, {"--help"}, dir);
        EXPECT_EQ(help.status, 0);
        EXPECT_EQ(help.out.rfind(c.japanese ? "使い方: zetpa-survey" : "Usage: zetpa-survey", 0),
                  0u)
            << c.locale;
        process_result bad = run_survey_in(c.locale, {"--spins", "x"}, dir);
        EXPECT_EQ(bad.status, 2);
        EXPECT_EQ(bad.err, c.japanese
                               ? "zetpa-survey: --spins 'x': 0 から 2147483647 までの整数では"
                                 "ありません (zetpa-survey --help を参照)\n"
                               : "zetpa-survey: --spins 'x': not a whole number from 0 to "
                                 "2147483647 (see zetpa-survey --help)\n")
            << c.locale;
    }  // LANGUAGE's list comes before the locale's own language, as gettext reads it, but
    // not in the C locale.
    const struct {
        const char* locale;
        const char* languages;
        bool japanese;
    } lists[] = {
        {"en_US.UTF-8", "ja", true},
        {"en_US.UTF-8", "fr:ja_JP:en", true},
        {"ja_JP.UTF-8", "en:ja", false},
        {"C", "ja", false},
    };
    for (const auto& l : lists) {
        set_survey_locale(l.locale);
        set_survey_environment("LANGUAGE", l.languages);
        process_result help =
            finish_zetpa(spawn_program(ZETPA_SURVEY_BINARY, {"--help"}, dir), dir);
        set_survey_locale("C");
        EXPECT_EQ(help.out.rfind(l.japanese ? "使い方: zetpa-survey" : "Usage: zetpa-survey", 0),
                  0u)
            << l.locale << " LANGUAGE=" << l.languages;
    }
}

// The commands of a line of the search's answer.
std::vector<std::int32_t> seeds_found(const std::string& out) {
    std::vector<std::int32_t> seeds;
    for (const std::string& line : lines_of(out))
        if (line.rfind("seed ", 0) == 0) seeds.push_back(std::stoi(line.substr(5)));
    return seeds;
}

TEST(ZetpaSurveyVerdict, FindsTheSeedFromTheEndOfAnEvening) {
    scratch_dir dir;
    // zetpa -s1 ends its 100000 spins with the dry spells 192, 127 and 30; 127, 30 alone
    // end seed 16025's evening too, which walks into seed 1's part of the cycle.
    process_result r = run_survey({"--find-end", "192,127,30"}, dir);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "seed 1: zetpa -s1; zetpa-survey --rank 1\n"
              "1 of the 65536 seeds match.\n");
    // The whole closing row of its table, "192 127 30 : 503 100000": its spins are the
    // limit's, not the 503rd jackpot's.
    r = run_survey({"--find-end", "192,127,30", "--find-at", "503/100000"}, dir);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(seeds_found(r.out), (std::vector<std::int32_t>{1})) << r.out;
    r = run_survey({"--find-end", "127,30"}, dir);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(seeds_found(r.out), (std::vector<std::int32_t>{1, 16025}));
    EXPECT_NE(r.out.find("\n2 of the 65536 seeds match.\n"), std::string::npos) << r.out;
    for (std::int32_t seed : {1, 16025}) {
        std::vector<std::int64_t> spells =
            plain_dry_spells(static_cast<std::uint16_t>(seed), {100000, -1});
        EXPECT_EQ(std::vector<std::int64_t>(spells.end() - 2, spells.end()),
                  (std::vector<std::int64_t>{127, 30}));
    }

    // Stopped with Ctrl-C after 167535445 spins: from its final statistics, from its last
    // dry spells, each with where it ended.
    const std::string rank =
        "zetpa -s44887 -n167535445; zetpa-survey --spins 167535445 --rank 44887\n";
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--spins", "167535445", "--find-totals", "817066,272823,120944"},
          std::vector<std::string>{"--spins", "167535445", "--find-end", "664,380,912,4"}}) {
        r = run_survey(args, dir);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "seed 44887: " + rank + "1 of the 65536 seeds match.\n") << args[3];
    }

    // A list with -m -i at 2000 spins ends "17 153 1594": the 17th jackpot at spin 1594;
    // nine seeds have theirs there, one of them with the dry spells 58, 207 and 153 before.
    r = run_survey({"--spins", "2000", "--find-at", "17/1594"}, dir);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(seeds_found(r.out).size(), 9u) << r.out;
    r = run_survey({"--spins", "2000", "--find-end", "58,207,153", "--find-at", "17"}, dir);
    EXPECT_EQ(seeds_found(r.out), (std::vector<std::int32_t>{1})) << r.out;
}

TEST(ZetpaSurveyVerdict, TooManySeedsFoundAskForMoreWithin80Columns) {
    // Hundreds of evenings end with a dry spell of 30: after their count, what would tell
    // the evening, in lines that fit the terminal, in either language.
    scratch_dir dir;
    struct language_case {
        const char* locale;
        const char* count;  // how the count line begins
        const char* asks;   // how the request for more begins
    };
    const language_case cases[] = {
        {"C", " of the 65536 seeds match.", "Too many to tell the evening by: give more"},
        {"ja_JP.UTF-8", "乱数初期値 0-65535 のうち ", "多すぎて晩を決められません"},
    };
    for (const language_case& c : cases) {
        SCOPED_TRACE(c.locale);
        process_result r = run_survey_in(c.locale, {"--find-end", "30"}, dir);
        ASSERT_EQ(r.status, 0) << r.err;
        std::vector<std::string> lines = lines_of(r.out);
        std::size_t at = 0;
        while (at < lines.size() && lines[at].find(c.count) == std::string::npos) ++at;
        ASSERT_LT(at + 1, lines.size()) << r.out;
        EXPECT_EQ(lines[at + 1].rfind(c.asks, 0), 0u) << lines[at + 1];
        for (std::size_t i = at; i < lines.size(); ++i)
            EXPECT_LE(columns_of(lines[i]), 80u) << lines[i];
    }
}

TEST(ZetpaSurveyVerdict, SaysWhenTheEndCannotPlaceTheEvening) {
    scratch_dir dir;
    // The last dry spells of an evening stopped early, at the default limit where it did
    // not end: nothing, and what would place it.
    std::vector<std::int64_t> spells = plain_dry_spells(1, {50000, -1});
    std::string last =
        std::to_string(spells[spells.size() - 2]) + "," + std::to_string(spells.back());
    process_result r = run_survey({"--find-end", last}, dir);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    std::vector<std::string> lines = lines_of(r.err);
    ASSERT_EQ(lines.size(), 2u) << r.err;
    EXPECT_EQ(lines[0],
              "zetpa-survey: no evening of seeds 0-65535 of 100000 spins ends with the "
              "dry spells " +
                  last);
    EXPECT_EQ(lines[1].rfind("zetpa-survey: an evening stopped before its limit is placed only by "
                             "where it stopped: --spins with the spins of its final statistics",
                             0),
              0u)
        << lines[1];
    // With where it stopped, it is placed.
    r = run_survey({"--spins", "50000", "--find-end", last}, dir);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(seeds_found(r.out).front(), 1) << r.out;
    // A point of the evening with no spin and no dry spells places nothing.
    r = run_survey({"--find-at", "17"}, dir);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err,
              "zetpa-survey: --find-at with a jackpot alone places no evening: give its "
              "spin (J/S) or --find-end (see zetpa-survey --help)\n");
}

}  // namespace
}  // namespace zetpa::testing
