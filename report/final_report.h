#pragma once

#include "platform/text_stream.h"
#include "sim/run_totals.h"

namespace zetpa {

/// The statistics after the run: totals, averages, kakuhen and chain figures and the
/// histogram of chain lengths with its bars of marks.
void print_final_report(text_stream& out, const run_totals& totals);

/// A histogram bar: a "★" for each full 500, a "☆" for each full 50 of the rest, a "*"
/// for each unit left.
std::string histogram_bar(std::int64_t count);

/// Spins per jackpot through single precision, as the report prints it; 0 without a jackpot.
double report_average(const run_totals& totals);

}  // namespace zetpa
