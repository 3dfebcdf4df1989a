#pragma once

#include "report/report_layout.h"
#include "report/running_report.h"
#include "sim/run_totals.h"

namespace zetpa {

/// The run's events as the console program prints them: the running report, then at
/// the end the closing of the table, the final report and the finish message. The run
/// calls it on the jackpots where the running report can print.
class console_report : public run_events {
public:
    /// `report` is where the final report goes when the report flag is set.
    console_report(const report_layout& layout, text_stream& result, text_stream& report,
                   text_stream& err)
        : run_events(running_report::jackpots_per_report(layout)),
          layout_(layout),
          running_(layout, result, err),
          report_(report),
          err_(err) {}

    void run_started(const run_totals& totals) override;
    void jackpot_drawn(const run_totals& totals) override;
    void jackpot_settled(const run_totals& totals) override;
    void run_finished(run_totals& totals) override;

private:
    const report_layout& layout_;
    running_report running_;
    text_stream& report_;
    text_stream& err_;
};

}  // namespace zetpa
