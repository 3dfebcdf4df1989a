/*
 * Passes the run's events on to the running report and, at the end, closes its table before the
 * final report and the finish message follow.
 */
#include "report/console_report.h"

#include "report/colours.h"
#include "report/final_report.h"
#include "report/format.h"
#include "report/sjis.h"

namespace zetpa {

void console_report::run_started(const run_totals&) {
    if (layout_.table) running_.print_table_head();
}

void console_report::jackpot_drawn(const run_totals& totals) { running_.report_jackpot(totals); }

void console_report::jackpot_settled(const run_totals& totals) { running_.report_progress(totals); }

void console_report::run_finished(run_totals& totals) {
    running_.close_table(totals);
    if (layout_.report) print_final_report(report_, totals);
    // Goes to the error stream whatever the layout says; in plain mode both colours are empty.
    print(err_, "\n\a%s終了しました.%s\n"_sj, colour(colour_slot::cyan),
          colour(colour_slot::reset));
}

}  // namespace zetpa
