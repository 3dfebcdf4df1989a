// The run in plain C++, for processors without the vector paths: the stretches between
// jackpots drawn one by one, as the plain loop draws them, but with nothing per spin
// besides the jackpot draw and its count. (Lanes in arrays, left to the compiler, measured
// slower than this loop.)

#include <cstdint>

#include "sim/random_source.h"
#include "sim/run.h"
#include "sim/run_loop.h"
#include "sim/spin_scan_paths.h"

namespace zetpa {
namespace {

/// Spins from the state of `rng` with `threshold` as the jackpot threshold, until the first
/// jackpot or `most` spins (at least 1), whichever comes first; true at a jackpot.
bool spin_stretch(random_source& rng, std::int32_t threshold, std::uint64_t most,
                  std::uint64_t& spins) {
    for (spins = 1;; ++spins) {
        auto r = static_cast<std::int32_t>(rng.draw_below(spin_draw_limit, spin_draw_divisor));
        if (r < threshold) return true;
        if (spins == most) return false;
    }
}

void run_portable(const run_limits& limits, random_source& rng, run_events& events) {
    run_totals totals;
    events.run_started(totals);
    jackpot_calls calls(events);
    for (;;) {
        const std::uint64_t most =
            can_end_without_jackpot(limits, totals) ? 1 : spins_before_check(limits, totals);
        std::uint64_t spins;
        const bool jackpot = spin_stretch(rng, totals.jackpot_threshold, most, spins);
        count_spins(totals, spins);
        if (jackpot) {
            ++totals.jackpots;
            handle_jackpot(totals, rng.draw_below(class_draw_limit, class_draw_divisor), events,
                           calls);
        }
        // The stop test of the stretch's last spin; the spins before it were no jackpots
        // and met no limit.
        if (run_ends(limits, totals)) break;
    }
    events.run_finished(totals);
}

}  // namespace

extern const scan_path_code portable_code = {run_portable, nullptr, nullptr, nullptr, nullptr};

}  // namespace zetpa
