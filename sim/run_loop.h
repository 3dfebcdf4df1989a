#pragma once

// simulate_run's loop over block scans, shared by every scan path; included after
// sim/spin_scan_blocks.h by each path's source file, under the same ZETPA_SCAN_TARGET.
//
// The run goes from jackpot to jackpot. The spins between two jackpots draw nothing but
// the jackpot draw, and nothing looks at them but the stop test, so a block scan makes
// them in bulk; each jackpot is then handled as the plain spin-by-spin loop handles it,
// with the class draw taken from the generator state that the scan leaves. The differential tests in sim/run_differential_test.cpp
// hold this loop to the plain one, draw for draw.

#include <algorithm>
#include <cstdint>

#include "sim/random_source.h"
#include "sim/run.h"
#include "sim/stop_request.h"

namespace zetpa {
namespace {

// The most spins a scan makes before the stop request is looked at again: well under a
// millisecond on every path.
constexpr std::uint64_t spins_between_stop_checks = std::uint64_t{1} << 18;

// How many spins may pass before one of them could end the run without being a jackpot.
// The stop test looks at the spin limit, at the jackpot limit and at the stop request.
// A spin without a jackpot leaves the jackpot count as it was, so it meets the jackpot
// limit only when the count meets it already, which can be true only before the first
// spin (a jackpot limit of 0). That spin, and the spin after a stop request that is
// already there, the run makes alone, as the plain loop would; a request that comes during
// a stretch ends the run after it.
inline std::uint64_t spins_to_scan(const run_options& options, const run_totals& totals) {
    if (totals.jackpots == options.jackpot_limit || stop_requested()) return 1;
    std::uint64_t spins = spins_between_stop_checks;
    // A positive spin limit is met exactly, so the spins made are still below it.
    if (options.spin_limit > 0)
        spins = std::min(spins, static_cast<std::uint64_t>(options.spin_limit - totals.spins));
    return spins;
}

/// The run, with `scan` (a path's `scan_spins`) for its stretches.
template <auto scan>
ZETPA_SCAN_TARGET void run_in_blocks(const run_options& options, random_source& rng,
                                     run_events& events) {
    run_totals totals;
    events.run_started(totals);
    for (;;) {
        const scan_result stretch =
            scan(rng.state(), totals.jackpot_threshold, spins_to_scan(options, totals));
        rng.set_state(stretch.state);
        const auto spins = static_cast<std::int64_t>(stretch.spins);
        totals.dry_spins += spins;
        totals.spins += spins;
        if (stretch.jackpot) {
            ++totals.jackpots;
            settle_jackpot(totals, rng.draw_below(class_draw_limit, class_draw_divisor));
            events.jackpot_drawn(totals);
            totals.dry_spins = 0;
            events.jackpot_settled(totals);
        }
        // The stop test of the stretch's last spin; the spins before it were no jackpots
        // and met no limit. Equality only, spin limit first: a limit of 0 or below, or a
        // negative jackpot limit, is never met.
        if (totals.spins == options.spin_limit) break;
        if (totals.jackpots == options.jackpot_limit) break;
        if (stop_requested()) break;
    }
    events.run_finished(totals);
}

}  // namespace
}  // namespace zetpa
