#pragma once

#include "sim/run_totals.h"

namespace zetpa {

/// A sink that does nothing at any point of a run: for a run whose end state alone counts.
class no_events final : public run_events {
public:
    void run_started(const run_totals&) override {}
    void jackpot_drawn(const run_totals&) override {}
    void jackpot_settled(const run_totals&) override {}
    void run_finished(run_totals&) override {}
};

}  // namespace zetpa
