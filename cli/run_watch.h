#pragma once

#include "sim/random_source.h"
#include "sim/run.h"

namespace zetpa {

/// The events the run of `limits` with `rng` is to call: `report` alone in the console
/// programs (run_watch.cpp); on the page, a sink that passes the report its calls and keeps
/// the page's picture of the evening beside them (web/evening_events.cpp, linked in its
/// place).
run_events& watch_run(run_events& report, const run_limits& limits, const random_source& rng);

}  // namespace zetpa
