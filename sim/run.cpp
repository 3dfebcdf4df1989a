#include "sim/run.h"

#include "sim/spin_scan_paths.h"

// The loop itself is sim/run_loop.h, compiled once for each scan path.

namespace zetpa {

void simulate_run(const run_limits& limits, random_source& rng, run_events& events,
                  scan_path path) {
    switch (path) {
#if defined(__x86_64__)
        case scan_path::avx2: return simulate_run_avx2(limits, rng, events);
        case scan_path::avx512: return simulate_run_avx512(limits, rng, events);
#endif
        default: return simulate_run_portable(limits, rng, events);
    }
}

void simulate_run(const run_limits& limits, random_source& rng, run_events& events) {
    simulate_run(limits, rng, events, widest_scan_path());
}

}  // namespace zetpa
