#pragma once

#include "report/running_report.h"
#include "sim/run.h"

namespace zetpa {

/// The run's events as the console program prints them: the running report, then at
/// the end the closing of the table, the final report and the finish message.
class console_report : public run_events {
public:
    /// `report` is where the final report goes when the report flag is set.
    console_report(const run_options& options, text_stream& result, text_stream& report,
                   text_stream& err)
        : options_(options), running_(options, result, err), report_(report), err_(err) {}

    void run_started(const run_totals& totals) override;
    void jackpot_drawn(const run_totals& totals) override;
    void jackpot_settled(const run_totals& totals) override;
    void run_finished(run_totals& totals) override;

private:
    const run_options& options_;
    running_report running_;
    text_stream& report_;
    text_stream& err_;
};

}  // namespace zetpa
