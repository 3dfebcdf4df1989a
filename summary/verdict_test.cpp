#include "summary/verdict.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "summary/columns.h"
#include "test_support/figures.h"

namespace zetpa {
namespace {

TEST(Verdict, LuckIsToldTheLuckyWay) {
    struct luck_case {
        double luckier_than;
        bool none_luckier, none_unluckier;
        const char *english, *japanese;
    };
    const luck_case cases[] = {
        {70.3, false, false, "luckier than 70%", "70%の晩より幸運"},
        {50, false, false, "luckier than 50%", "50%の晩より幸運"},
        {25.1, false, false, "luckier than 25%", "25%の晩より幸運"},
        // The outer quarters are lucky and unlucky.
        {75, false, false, "luckier than 75%, lucky", "75%の晩より幸運、ツキあり"},
        {89.9, false, false, "luckier than 90%, lucky", "90%の晩より幸運、ツキあり"},
        {21.4, false, false, "luckier than 21%, unlucky", "21%の晩より幸運、ツキなし"},
        // One in ten or fewer as far out: 1 in N, N to two figures, then in words.
        {90, false, false, "lucky, 1 in 10", "ツキあり、10晩に1度"},
        {96.2, false, false, "lucky, 1 in 26", "ツキあり、26晩に1度"},
        {3.8, false, false, "unlucky, 1 in 26", "ツキなし、26晩に1度"},
        {100 - 100.0 / 1234, false, false, "lucky, 1 in 1200", "ツキあり、1200晩に1度"},
        {100.0 / 65536, false, false, "unlucky, 1 in 66000", "ツキなし、66000晩に1度"},
        {100 - 1e-4, false, false, "lucky, 1 in 1 million", "ツキあり、100万晩に1度"},
        {3e-8, false, false, "unlucky, 1 in 3 billion", "ツキなし、30億晩に1度"},
        {1e-11, false, false, "unlucky, 1 in 10 trillion", "ツキなし、10兆晩に1度"},
        // Rarer than the figures can tell (a lucky side's share within 1e-16 of 1 is 1,
        // and the laws leave out less than 1e-18): told as beyond 1 in 10^15.
        {1e-20, false, false, "unlucky, 1 in over 10^15", "ツキなし、10^15晩に1度より稀"},
        {0, false, false, "unlucky, 1 in over 10^15", "ツキなし、10^15晩に1度より稀"},
        {100, false, false, "lucky, 1 in over 10^15", "ツキあり、10^15晩に1度より稀"},
        // Among the runs, none further out.
        {99.99, true, false, "lucky, the luckiest", "ツキあり、最も幸運"},
        {0.01, false, true, "unlucky, the unluckiest", "ツキなし、最も不運"},
    };
    // Every evening alike, as the jackpots to a jackpot limit.
    EXPECT_EQ(luck_text({50, true, true, true}, language::english), "as every evening");
    EXPECT_EQ(luck_text({50, true, true, true}, language::japanese), "どの晩とも同じ");
    for (const luck_case& c : cases) {
        luck l{c.luckier_than, c.none_luckier, c.none_unluckier, false};
        EXPECT_EQ(luck_text(l, language::english), c.english) << c.luckier_than;
        EXPECT_EQ(luck_text(l, language::japanese).find(c.japanese) != std::string::npos, true)
            << c.luckier_than << ": " << luck_text(l, language::japanese);
    }
}

// A table of 10000 runs with one figure ranked: `percent` among the runs and
// `random_percent` on a random machine, the value itself with the chance `equal` there.
survey_table ranked_table(double percent, double random_percent, double equal,
                          std::size_t runs = 10000) {
    survey_table t;
    t.heading.limits = {100000, -1};
    t.runs = runs;
    t.ranked_seed = 7;
    t.has_theory = true;
    t.overlap = {1000, 591};
    for (figure f : all_figures) {
        figure_entry& e = t.figures[static_cast<std::size_t>(f)];
        e.f = f;
        ranked_figure r;
        r.value = 1;  // an evening with a jackpot
        r.percent = percent;
        r.among_runs.below = static_cast<std::size_t>(percent / 100 * static_cast<double>(runs));
        r.among_runs.above = runs - r.among_runs.below;
        r.random_percent = random_percent;
        r.random_equal = equal;
        e.ranked = r;
    }
    return t;
}

TEST(Verdict, RanksDifferOnlyBeyondTheSurveysSampling) {
    // Among 10000 independent runs a rank near 50% has a standard error of 0.5 points: 4
    // of them are 2 points. A difference told must also show in the cells.
    struct differ_case {
        double runs, random, equal;
        std::size_t n;
        bool differs;
    };
    const differ_case cases[] = {
        {50, 50, 0, 10000, false},
        {51.5, 50, 0, 10000, false},
        {53, 50, 0, 10000, true},
        {53, 50, 0, 100, false},  // 100 runs: 20 points
        {70.3, 59, 0, 65536, true},
        {96.2, 96.1, 0, 65536, false},
        {96.2, 97.4, 0, 65536, true},
        {38.45, 37.55, 0.1, 65536, false},  // both read 38% (62% turned)
        {23.2, 23.3, 46.5, 65536, false},
    };
    for (const differ_case& c : cases) {
        survey_verdict v = verdict_of(ranked_table(c.runs, c.random, c.equal, c.n));
        EXPECT_EQ(v.any_differs, c.differs) << c.runs << " against " << c.random << " of " << c.n;
        EXPECT_EQ(v.differing().size(), c.differs ? verdict_figures.size() : 0u);
    }
}

using testing::unwrapped;

TEST(Verdict, AnEveningWithoutAJackpotHasNoDrySpell) {
    // Its longest dry spell, 0 in the rows, is no luck: it waited the whole evening.
    survey_table t = ranked_table(30, 30, 0);
    t.figures[static_cast<std::size_t>(figure::jackpots)].ranked->value = 0;
    t.figures[static_cast<std::size_t>(figure::average_dry_spell)].ranked.reset();
    const survey_verdict v = verdict_of(t);
    for (const verdict_line& l : v.lines) {
        const bool dry_spell = l.f == figure::average_dry_spell || l.f == figure::longest_dry_spell;
        EXPECT_EQ(l.among_runs.has_value(), !dry_spell) << figure_name(l.f);
        EXPECT_EQ(l.on_random.has_value(), !dry_spell) << figure_name(l.f);
    }
    const std::string text = unwrapped(verdict_text(v, language::english));
    EXPECT_NE(text.find(" longest dry spell     -  -        "), std::string::npos) << text;
    EXPECT_NE(text.find("-: seed 7's evening has no jackpot, so no average dry spell and no "
                        "longest dry spell "),
              std::string::npos)
        << text;
    EXPECT_NE(
        unwrapped(verdict_text(v, language::japanese))
            .find("-: 乱数初期値 7 の晩には大当りがないので、平均ハマリ、最長ハマリもありません"),
        std::string::npos);
}

TEST(Verdict, ColumnsStayAlignedAtTheWidestCells) {
    // Ten digits of a value, the longest luck among the runs and the rarest on a random
    // machine: at two blanks between the columns a row would take 81 columns. Every row
    // keeps within 80, each column where the others have it.
    survey_table t = ranked_table(18, 1e-20, 0);
    t.figures[static_cast<std::size_t>(figure::jackpots)].ranked->value = 2147483647;
    const survey_verdict v = verdict_of(t);
    for (language lang : {language::english, language::japanese}) {
        const std::string text = verdict_text(v, lang);
        const verdict_words w = words_of(v, lang);
        std::vector<std::string> lines = testing::lines_of(text);
        ASSERT_GT(lines.size(), 1 + w.lines.size());
        // The figures' rows, after the heading and the columns' heads: where each value
        // ends and where each luck begins.
        std::set<std::size_t> value_ends, runs_starts, random_starts;
        for (std::size_t i = 0; i < w.lines.size(); ++i) {
            const std::string& line = lines[2 + i];
            EXPECT_LE(columns_of(line), 80u) << line;
            const std::size_t value = line.find(" " + w.lines[i][1] + " ");
            const std::size_t runs = line.find(w.lines[i][2], value);
            const std::size_t random = line.rfind(w.lines[i][3]);
            ASSERT_NE(value, std::string::npos) << line;
            ASSERT_NE(runs, std::string::npos) << line;
            value_ends.insert(columns_of(line.substr(0, value + 1 + w.lines[i][1].size())));
            runs_starts.insert(columns_of(line.substr(0, runs)));
            random_starts.insert(columns_of(line.substr(0, random)));
        }
        EXPECT_EQ(value_ends.size(), 1u) << text;
        EXPECT_EQ(runs_starts.size(), 1u) << text;
        EXPECT_EQ(random_starts.size(), 1u) << text;
    }
}

TEST(Verdict, SaysWhichQuestionEachColumnAnswers) {
    std::string differs =
        unwrapped(verdict_text(verdict_of(ranked_table(70, 59, 0)), language::english));
    EXPECT_NE(differs.find("The two columns answer two questions: how this evening ranks among "
                           "the evenings zetpa can give at these limits, and how it ranks against "
                           "the machine's odds. For jackpots, average dry spell, longest dry "
                           "spell, kakuhen entries, chains and longest chain they differ by more "
                           "than the sampling of 10000 evenings explains"),
              std::string::npos)
        << differs;
    EXPECT_NE(differs.find("because they are all read off one cycle of 2^32 draws, and 59.1% of "
                           "the draws these evenings read are read by more than one of them"),
              std::string::npos)
        << differs;
    std::string agrees =
        unwrapped(verdict_text(verdict_of(ranked_table(70, 70, 0)), language::english));
    EXPECT_NE(agrees.find("The two columns agree as far as 10000 evenings can tell"),
              std::string::npos)
        << agrees;
    // The share of shared draws is no reason when it is small.
    survey_table few = ranked_table(70, 59, 0);
    few.overlap = {1000, 2};
    EXPECT_NE(unwrapped(verdict_text(verdict_of(few), language::english))
                  .find("though only 0.2% of the draws"),
              std::string::npos);
    // None shared, as among a few seeds far apart on the cycle: none is said, not 0.0%.
    few.overlap = {1000, 0};
    EXPECT_NE(unwrapped(verdict_text(verdict_of(few), language::english))
                  .find("though no draw that one of these evenings reads is read by another: "
                        "the difference lies in the one cycle of draws they are all read off."),
              std::string::npos);
    // A theory that a signal stopped: no second column, so nothing agrees, and the reason
    // is the stop, not a want of method.
    survey_table cut = ranked_table(70, 70, 0);
    cut.has_theory = false;
    cut.theory_missing = theory_gap::stopped;
    for (figure_entry& e : cut.figures) e.ranked->random_percent.reset();
    std::string no_column = unwrapped(verdict_text(verdict_of(cut), language::english));
    EXPECT_EQ(no_column.find("agree"), std::string::npos) << no_column;
    EXPECT_NE(no_column.find("(the survey was stopped first)"), std::string::npos) << no_column;
    EXPECT_NE(no_column.find("No figure has its rank on a truly random machine here, so the "
                             "ranks above are among zetpa's evenings alone."),
              std::string::npos)
        << no_column;
    for (language lang : {language::english, language::japanese})
        for (const std::string& text :
             {verdict_text(verdict_of(cut), lang),
              verdict_text(verdict_of(ranked_table(70, 59, 0)), lang),
              verdict_text(verdict_of(ranked_table(0.001, 99.999, 0)), lang)}) {
            std::istringstream lines(text);
            for (std::string line; std::getline(lines, line);)
                EXPECT_LE(columns_of(line), 80u) << line;
        }
}

TEST(Columns, WideCharactersTakeTwoAndLinesBreakBetweenThem) {
    EXPECT_EQ(columns_of("luckier"), 7u);
    EXPECT_EQ(columns_of("大当り回数"), 10u);
    EXPECT_EQ(columns_of("70%の晩"), 7u);
    EXPECT_EQ(columns_of("█┃◀"), 3u);  // blocks, box drawing and arrows take one
    EXPECT_EQ(pad_left("平均", 6), "  平均");
    EXPECT_EQ(pad_right("平均", 6), "平均  ");
    EXPECT_EQ(pad_right("toolong", 3), "toolong");
    struct wrap_case {
        const char* text;
        std::size_t width;
        const char* lines;
    };
    const wrap_case cases[] = {
        {"one two three", 7, "one two\n  three\n"},
        {"one two three", 80, "one two three\n"},
        {"1\u00a0in\u00a0N: only", 6, "1 in N:\n  only\n"},  // no-break spaces hold
        {"abcdefghij k", 4, "abcdefghij\n  k\n"},            // a long word stands alone
        {"晩の数、晩。", 8, "晩の数、\n  晩。\n"},           // never before 、or 。
        {"65536晩の標本", 10, "65536晩の\n  標本\n"},
    };
    for (const wrap_case& c : cases) EXPECT_EQ(wrap(c.text, c.width, "  "), c.lines) << c.text;
}

}  // namespace
}  // namespace zetpa
