#pragma once

#include <cstdint>

#include "sim/random_source.h"
#include "sim/run_totals.h"

namespace zetpa {

/// What ends a run: the spin limit or the jackpot limit, whichever is met first.
struct run_limits {
    std::int32_t spin_limit = 100000;  // never met when 0 or below
    std::int32_t jackpot_limit = -1;   // never met when below 0
};

/// Spins until the spin limit or the jackpot limit is met (or a stop is requested),
/// calling `events` at its fixed points. Makes its spins on the first scan path of the
/// table that the processor can run (sim/spin_scan.h). Safe to call from several threads at once,
/// each with its own `rng` and `events`: a run keeps no mutable state outside them but the
/// stop flag (sim/stop_request.h), which it only reads. During each call into `events`,
/// `rng` holds the state after the run's last draw so far: at a jackpot, the state after
/// its class draw, from which the next spin draws (the differential tests hold every path
/// to this).
void simulate_run(const run_limits& limits, random_source& rng, run_events& events);

}  // namespace zetpa
