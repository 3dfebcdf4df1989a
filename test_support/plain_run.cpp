#include "test_support/plain_run.h"

#include "sim/stop_request.h"

namespace zetpa {

void simulate_run_plain(const run_limits& limits, random_source& rng, run_events& events) {
    run_totals totals;
    events.run_started(totals);
    const std::int64_t every = events.jackpots_per_call();
    for (;;) {
        ++totals.dry_spins;
        ++totals.spins;
        auto r = static_cast<std::int32_t>(rng.draw_below(spin_draw_limit, spin_draw_divisor));
        if (r < totals.jackpot_threshold) {
            ++totals.jackpots;
            settle_jackpot(totals, rng.draw_below(class_draw_limit, class_draw_divisor));
            // The events' calls only on every `every`-th jackpot, as they ask.
            const bool call = totals.jackpots % every == 0;
            if (call) events.jackpot_drawn(totals);
            totals.dry_spins = 0;
            if (call) events.jackpot_settled(totals);
        }
        // Equality only, spin limit first: a limit of 0 or below, or a negative jackpot
        // limit, is never met.
        if (totals.spins == limits.spin_limit) break;
        if (totals.jackpots == limits.jackpot_limit) break;
        if (stop_requested()) break;
    }
    events.run_finished(totals);
}

}  // namespace zetpa
