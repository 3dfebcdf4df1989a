// zetpa built around the plain spin-by-spin loop, for whole-process comparisons: the
// entry point and every other part are the program's own; only simulate_run differs.

#include "sim/run.h"
#include "test_support/plain_run.h"

namespace zetpa {

void simulate_run(const run_limits& limits, random_source& rng, run_events& events) {
    simulate_run_plain(limits, rng, events);
}

}  // namespace zetpa
