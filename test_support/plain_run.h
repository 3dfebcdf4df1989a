#pragma once

// The spin loop written plainly, one draw after another: the reference that the fast
// simulate_run is tested and measured against.

#include <cstdint>
#include <vector>

#include "sim/random_source.h"
#include "sim/run.h"

namespace zetpa {

/// simulate_run, spin by spin.
void simulate_run_plain(const run_limits& limits, random_source& rng, run_events& events);

/// The dry spells of the jackpots of the run of `seed` at `limits`, spin by spin.
std::vector<std::int64_t> plain_dry_spells(std::uint16_t seed, const run_limits& limits);

}  // namespace zetpa
