#include "summary/table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "report/real_format.h"

#include "summary/csv.h"
#include "summary/summary.h"
#include "summary/table_json.h"
#include "test_support/figures.h"

namespace zetpa {
namespace {

std::vector<seed_row> some_rows() {
    std::vector<seed_row> rows;
    for (std::int32_t seed : {0, 1, 2, 3, 4, 5, 6, 61, 1247, 7262})
        rows.push_back(survey_seed({3000, -1}, seed));
    return rows;
}

TEST(SummaryTable, RecordsCarryEveryFieldTheCsvAndTheOverlapNeed) {
    std::vector<seed_row> rows = some_rows();
    std::string records, csv = csv_header();
    for (const seed_row& r : rows) records += row_record(r), csv += csv_row(r);
    std::vector<seed_row> back = read_row_records(records);
    ASSERT_EQ(back.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        seed_row expected = rows[i];
        expected.begins_as_asked = false;  // a search's answer, not a field of the row
        EXPECT_EQ(back[i], expected) << rows[i].seed;
    }
    EXPECT_EQ(csv_of_records(records), csv);
    // A record cut short ends the reading: what came before it stands.
    EXPECT_EQ(read_row_records(records.substr(0, records.size() - 3)).size(), rows.size() - 1);
    EXPECT_EQ(read_row_records("1,2,3\n").size(), 0u);
}

TEST(SummaryTable, PartsMadeInAnyOrderGiveTheSameTable) {
    std::vector<seed_row> rows = some_rows();
    row_figures in_order = row_figures_of(rows), reversed;
    std::vector<std::function<void()>> tasks = row_figures_tasks(rows, reversed);
    std::reverse(tasks.begin(), tasks.end());
    for (const auto& task : tasks) task();
    for (figure f : all_figures) {
        auto i = static_cast<std::size_t>(f);
        EXPECT_EQ(reversed.percentiles[i], in_order.percentiles[i]) << figure_name(f);
        EXPECT_EQ(reversed.spreads[i].mean, in_order.spreads[i].mean) << figure_name(f);
        EXPECT_EQ(reversed.spreads[i].max_seed, in_order.spreads[i].max_seed) << figure_name(f);
    }
    EXPECT_EQ(reversed.overlap.read, in_order.overlap.read);
    EXPECT_EQ(reversed.overlap.shared, in_order.overlap.shared);
}

TEST(SummaryTable, JsonHoldsTheNumbersAndTheTextsTheTablesShow) {
    std::vector<seed_row> rows = some_rows();
    survey_theory theory = theory_at({3000, -1});
    // A figure whose theory has no law, as where it would pass the theory's bounds.
    theory[figure::entry_rate].law.reset();
    theory[figure::entry_rate].law_gap = theory_gap::too_costly;
    survey_heading heading{{3000, -1}, 0, 10, false};
    seed_row ranked = rows[1];
    survey_table table = table_of(heading, rows, ranked, &theory);
    std::string json = table_json(table);
    std::string text = summary_text(table, rows, 80, ranked);

    EXPECT_EQ(json.rfind("{\"heading\":{\"text\":" + json_string(heading_text(heading, 10)) +
                             ",\"spins\":3000,\"jackpots\":-1,\"first_seed\":0,\"seeds_asked\":10,"
                             "\"runs\":10,\"partial\":false},\"ranked_seed\":1,\"theory\":true,"
                             "\"percentile_points\":[1,5,25,50,75,95,99],\"overlap\":{",
                         0),
              0u)
        << json;
    // Each figure in the summary's order, named by its key.
    std::size_t at = 0;
    for (figure f : all_figures) {
        at = json.find("{\"key\":\"" + std::string(figure_key(f)) + "\",\"name\":\"" +
                           std::string(figure_name(f)) + "\"",
                       at);
        ASSERT_NE(at, std::string::npos) << figure_key(f);
    }
    // The ranked run's figures as the text shows them, its standing among the runs and on
    // a random machine too.
    const figure_entry& jackpots = table[figure::jackpots];
    ASSERT_TRUE(jackpots.ranked && jackpots.ranked->random_percent);
    std::string value = format_figure(figure::jackpots, jackpots.ranked->value, true);
    EXPECT_NE(json.find("\"text\":{\"value\":\"" + value + "\",\"percent\":\"" +
                        format_real(jackpots.ranked->percent, 0, 1) + "%\",\"random_percent\":\"" +
                        format_real(*jackpots.ranked->random_percent, 0, 1) + "%\"}"),
              std::string::npos)
        << json;
    std::string ranked_lines = text.substr(text.find("\nseed 1 "));
    EXPECT_EQ(testing::words_after(ranked_lines, "jackpots").at(0), value) << ranked_lines;
    // Where the theory has no law, no percentiles: null, not a number.
    ASSERT_FALSE(table[figure::entry_rate].theory->percentiles);
    std::string entry_rate = json.substr(json.find("{\"key\":\"entry_rate\""));
    entry_rate = entry_rate.substr(0, entry_rate.find("{\"key\":", 1));
    std::string entry_theory = entry_rate.substr(entry_rate.find("\"theory\":{"));
    EXPECT_NE(entry_theory.find("\"percentiles\":null"), std::string::npos) << entry_rate;
    // And why, in the JSON and in the legend's line on the figures left out.
    EXPECT_NE(entry_theory.find("\"gap\":\"too_costly\""), std::string::npos) << entry_rate;
    EXPECT_NE(text.find("-: not worked out for a truly random machine at these limits: entry "
                        "rate (too\n  costly here"),
              std::string::npos)
        << text;

    // Stopped before its first run: the heading alone, as in the text.
    survey_table none = table_of({{3000, -1}, 0, 10, true}, {}, ranked, &theory);
    EXPECT_NE(table_json(none).find("\"figures\":[]}"), std::string::npos);
}

TEST(SummaryTable, JsonStringsAndValuesAreEscapedAndExact) {
    EXPECT_EQ(json_string("a\"b\\c\n\x01"), "\"a\\\"b\\\\c\\u000a\\u0001\"");
    EXPECT_EQ(json_string("..\\out.txt"), "\"..\\\\out.txt\"");
    seed_row none;  // no jackpot: no average
    none.spins = 3;
    seed_row some = none;
    some.jackpots = 3;
    some.seed = 1;
    std::vector<seed_row> rows = {none, some};
    rows[1].spins = 10;
    EXPECT_EQ(figure_values_json(rows, figure::jackpots), "[0,3]");
    // 10 over 3 through single precision, read back as the same double.
    EXPECT_EQ(figure_values_json(rows, figure::average_dry_spell), "[null,3.3333332538604736]");
}

}  // namespace
}  // namespace zetpa
