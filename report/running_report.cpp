/*
 * Prints a run's jackpots as table cells, list lines or brief lines, taking the figures from the
 * run_totals passed in. Between calls only table_cells_left_ changes: table_cell counts it down,
 * and at zero ends the row with a summary and refills it. close_table relies on that count, so it
 * belongs after the last jackpot.
 */
#include "report/running_report.h"

#include "report/colours.h"
#include "report/format.h"
#include "report/sjis.h"

namespace zetpa {

namespace {
// Must equal the initial table_cells_left_ in the header, or the first row would end at the wrong
// column.
constexpr std::int32_t cells_per_row = 10;
}  // namespace

const char* marker_colour(jackpot_class klass) {
    switch (klass) {
        case jackpot_class::kakuhen: return colour(colour_slot::green_underlined);
        case jackpot_class::plain_in_kakuhen: return colour(colour_slot::yellow_underlined);
        case jackpot_class::normal: break;
    }
    return colour(colour_slot::white);
}

double running_average(const run_totals& t) {
    if (t.jackpots <= 0) return 0;
    return static_cast<double>(t.spins) / static_cast<double>(t.jackpots);
}

void running_report::print_table_head() {
    for (int column = 1; column <= cells_per_row; ++column) print(result_, "%5d", column);
    print(result_, "  大当り数   試行回数 平均ﾊﾏﾘ\n"_sj);
    for (int column = 1; column <= cells_per_row; ++column) print(result_, "----+");
    print(result_, " :=======+==========+=======+\n");
}

void running_report::table_cell(const run_totals& t) {
    // The colours are separate %s arguments, so the width of 5 counts digits only and the columns
    // stay aligned.
    print(result_, "%s%5ld%s", marker_colour(t.jackpot_marker), t.dry_spins,
          colour(colour_slot::reset));
    if (--table_cells_left_ == 0) {
        print(result_, " :%8ld %10ld %7.2f\n", t.jackpots, t.spins, running_average(t));
        table_cells_left_ = cells_per_row;
    }
}

void running_report::brief_line(const run_totals& t) {
    print(result_, "%10ld / %10ld = 1 / %7.2f\n", t.jackpots, t.spins, running_average(t));
}

void running_report::list_line(const run_totals& t) {
    if (layout_.show_count) print(result_, "%8ld ", t.jackpots);
    print(result_, "%s%5ld%s", marker_colour(t.jackpot_marker), t.dry_spins,
          colour(colour_slot::reset));
    if (layout_.show_average) print(result_, " %10ld %7.2f", t.spins, running_average(t));
    print(result_, "\n");
}

void running_report::progress_line(const run_totals& t) {
    print(err_, "　%s大当り%8ld回        試行%10ld回%s\n"_sj, colour(colour_slot::green),
          t.jackpots, t.spins, colour(colour_slot::reset));
}

void running_report::close_table(const run_totals& t) {
    // A full count means that no cell was printed since the head or the last summary, so there is
    // no row to finish.
    if (!layout_.table || table_cells_left_ == cells_per_row) return;
    // Five blanks stand for each missing %5ld cell: after 12 jackpots eight are left, giving 40
    // spaces before the summary.
    for (std::int32_t i = 0; i < table_cells_left_; ++i) print(result_, "     ");
    print(result_, " :%8ld %10ld %7.2f\n", t.jackpots, t.spins, running_average(t));
}

}  // namespace zetpa
