#pragma once

// The steps of simulate_run's loop that every scan path shares; included by each path's
// source file, after its ZETPA_SCAN_TARGET.
//
// The run goes from jackpot to jackpot. The spins between two jackpots draw nothing but
// the jackpot draw, and nothing looks at them but the stop test, so a path makes them in
// bulk; each jackpot is then handled as the plain spin-by-spin loop handles it. The
// differential tests in sim/run_differential_test.cpp hold every path to the plain loop,
// draw for draw.

#include <algorithm>
#include <cstdint>

#include "sim/run.h"
#include "sim/run_totals.h"
#include "sim/stop_request.h"

namespace zetpa {
namespace {

// The most spins a path makes before the stop request is looked at again: well under a
// millisecond on every path.
constexpr std::uint64_t spins_between_stop_checks = std::uint64_t{1} << 18;

/// The spins to make before the stop request is looked at again, and never past a
/// positive spin limit, which is met exactly, so the spins made are still below it.
inline std::uint64_t spins_before_check(const run_limits& limits, const run_totals& totals) {
    std::uint64_t spins = spins_between_stop_checks;
    if (limits.spin_limit > 0)
        spins = std::min(spins, static_cast<std::uint64_t>(limits.spin_limit - totals.spins));
    return spins;
}

/// Whether the next spin could end the run without being a jackpot, so that it has to be
/// made alone, as the plain loop makes it. The stop test looks at the spin limit, at the
/// jackpot limit and at the stop request; spins_before_check keeps to the spin limit. A
/// spin without a jackpot leaves the jackpot count as it was, so it meets the jackpot
/// limit only when the count meets it already, which can be true only before the first
/// spin (a jackpot limit of 0). A stop request that is already there ends the run after
/// the next spin; one that comes during a stretch ends it after the stretch.
inline bool can_end_without_jackpot(const run_limits& limits, const run_totals& totals) {
    return totals.jackpots == limits.jackpot_limit || stop_requested();
}

/// Spins made without a jackpot, or up to and including one.
inline void count_spins(run_totals& totals, std::uint64_t spins) {
    totals.dry_spins += static_cast<std::int64_t>(spins);
    totals.spins += static_cast<std::int64_t>(spins);
}

/// Which jackpots the events want their calls on: a count down to the next of them, so
/// that the others cost a decrement and a branch that the processor foresees.
class jackpot_calls {
public:
    explicit jackpot_calls(const run_events& events)
        : every_(events.jackpots_per_call()), left_(every_) {}

    /// Whether the jackpot just counted is one to call on.
    bool due() { return count(1); }

    /// The jackpots up to and including the next one to call on.
    std::int64_t to_next() const { return left_; }

    /// Whether the last of `jackpots` jackpots just counted (no more than to_next()) is one
    /// to call on.
    bool count(std::int64_t jackpots) {
        left_ -= jackpots;
        if (left_ != 0) return false;
        left_ = every_;
        return true;
    }

private:
    std::int64_t every_;
    std::int64_t left_;  // jackpots to the next call, this one included
};

/// The events' calls on a jackpot already settled, in the plain loop's order.
inline void call_on_jackpot(run_totals& totals, run_events& events) {
    events.jackpot_drawn(totals);
    totals.dry_spins = 0;
    events.jackpot_settled(totals);
}

/// A jackpot already counted whose class draw gave `klass`: the updates and the report
/// calls of the plain loop, in its order, the calls where the events want them.
inline void handle_jackpot(run_totals& totals, std::uint32_t klass, run_events& events,
                           jackpot_calls& calls) {
    settle_jackpot(totals, klass);
    if (calls.due())
        call_on_jackpot(totals, events);
    else
        totals.dry_spins = 0;
}

/// The stop test after a spin. Equality only, spin limit first: a limit of 0 or below, or
/// a negative jackpot limit, is never met.
inline bool run_ends(const run_limits& limits, const run_totals& totals) {
    return totals.spins == limits.spin_limit || totals.jackpots == limits.jackpot_limit ||
           stop_requested();
}

}  // namespace
}  // namespace zetpa
