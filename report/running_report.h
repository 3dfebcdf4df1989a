#pragma once

#include <cstdint>

#include "platform/text_stream.h"
#include "report/report_layout.h"
#include "sim/run_totals.h"

namespace zetpa {

/// What is printed while a run goes: a line per jackpot, the ten-column table, or a
/// brief line every 1000 jackpots, plus a progress line on standard error while a log
/// file is written.
class running_report {
public:
    running_report(const report_layout& layout, text_stream& result, text_stream& err)
        : layout_(layout), result_(result), err_(err) {}

    /// The two head lines of the table.
    void print_table_head();
    /// The jackpot's cell or line, in the layout the flags choose. Inline, like
    /// report_progress: a long run calls them on millions of jackpots that print nothing.
    void report_jackpot(const run_totals& totals) {
        if (layout_.table)
            table_cell(totals);
        else if (layout_.brief) {
            if (every_thousandth(totals)) brief_line(totals);
        } else
            list_line(totals);
    }
    /// The progress line, at every 1000th jackpot while a log file is open.
    void report_progress(const run_totals& totals) {
        if (layout_.logging && every_thousandth(totals)) progress_line(totals);
    }
    /// Every how many jackpots the two above can print anything in `layout`: 1000 for the
    /// brief lines outside the table, whose progress lines come at the same jackpots;
    /// every jackpot for the table and the list.
    static std::int64_t jackpots_per_report(const report_layout& layout) {
        return !layout.table && layout.brief ? jackpots_per_brief_line : 1;
    }
    /// The rest of a part-filled last row and its summary.
    void close_table(const run_totals& totals);

private:
    static constexpr std::int64_t jackpots_per_brief_line = 1000;

    /// Whether this is the 1000th jackpot, the 2000th, ...; unsigned (the count is never
    /// negative), which GCC tests with a multiply and a rotate instead of a division.
    static bool every_thousandth(const run_totals& totals) {
        return static_cast<std::uint64_t>(totals.jackpots) % jackpots_per_brief_line == 0;
    }

    void progress_line(const run_totals& totals);
    void table_cell(const run_totals& totals);
    void brief_line(const run_totals& totals);
    void list_line(const run_totals& totals);

    const report_layout& layout_;
    text_stream& result_;
    text_stream& err_;
    std::int32_t table_cells_left_ = 10;
};

/// The colour that marks a jackpot of this class.
const char* marker_colour(jackpot_class klass);

/// Spins per jackpot, in double precision; 0 before the first jackpot.
double running_average(const run_totals& totals);

}  // namespace zetpa
