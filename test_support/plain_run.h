#pragma once

// The spin loop written plainly, one draw after another: the reference that the fast
// simulate_run is tested and measured against.

#include "sim/random_source.h"
#include "sim/run.h"

namespace zetpa {

/// simulate_run, spin by spin.
void simulate_run_plain(const run_limits& limits, random_source& rng, run_events& events);

}  // namespace zetpa
