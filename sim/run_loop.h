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

/// A jackpot already counted whose class draw gave `klass`: the updates and the report
/// calls of the plain loop, in its order.
inline void handle_jackpot(run_totals& totals, std::uint32_t klass, run_events& events) {
    settle_jackpot(totals, klass);
    events.jackpot_drawn(totals);
    totals.dry_spins = 0;
    events.jackpot_settled(totals);
}

/// The stop test after a spin. Equality only, spin limit first: a limit of 0 or below, or
/// a negative jackpot limit, is never met.
inline bool run_ends(const run_options& options, const run_totals& totals) {
    return totals.spins == options.spin_limit || totals.jackpots == options.jackpot_limit ||
           stop_requested();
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
            handle_jackpot(totals, rng.draw_below(class_draw_limit, class_draw_divisor), events);
        }
        // The stop test of the stretch's last spin; the spins before it were no jackpots
        // and met no limit.
        if (run_ends(options, totals)) break;
    }
    events.run_finished(totals);
}

/// The state `draws` draws after `before`, through a table of the strides 0, 1, 2, ...
template <std::size_t n>
constexpr std::uint32_t state_after_draws(const lane_strides<n>& strides, std::uint32_t before,
                                          int draws) {
    const auto j = static_cast<std::size_t>(draws);
    return before * strides.multipliers[j] + strides.increments[j];
}

/// The run with a vector lane type, walking each block's masks from jackpot to jackpot.
///
/// A jackpot's class draw and the spins after it are draws of the same stream, so the
/// block that holds a jackpot usually holds what follows it too. Rather than start a new
/// scan after each jackpot (new lanes, and the latency of a first block), the walk keeps
/// the block and goes on from the draw after the class draw, classifying the block again
/// only when the jackpot changed the threshold. The state after any draw of the block is
/// one multiply and add from the state before it, through the strides of 0 to `width`
/// draws, so the generator is never stepped draw by draw except for the class draw.
/// (No lambdas here: they would not inherit the function's instruction set, and calls
/// through them would keep the lanes out of registers.)
template <class lanes>
ZETPA_SCAN_TARGET void run_in_lanes(const run_options& options, random_source& rng,
                                    run_events& events) {
    static constexpr int width = lanes::width;
    // The strides of 0 to width + 1 draws: up to the class draw after a jackpot at the end.
    static constexpr auto within = strides_of<static_cast<std::size_t>(width) + 2>(0, 1);

    run_totals totals;
    events.run_started(totals);

    std::uint32_t before = rng.state();  // the state before the block's first draw
    lanes block(before);
    int pos = 0;  // draws of the block already consumed
    block_masks m = block.classify(totals.jackpot_threshold);
    std::int32_t classified_for = totals.jackpot_threshold;

    for (;;) {
        bool jackpot = false;
        if (totals.jackpots == options.jackpot_limit || stop_requested()) {
            // A spin that can end the run without a jackpot is made alone, as the plain
            // loop makes it.
            rng.set_state(state_after_draws(within, before, pos));
            ++totals.dry_spins;
            ++totals.spins;
            jackpot = static_cast<std::int32_t>(rng.draw_below(spin_draw_limit, spin_draw_divisor)) <
                      totals.jackpot_threshold;
            before = rng.state();
            block = lanes(before);
            pos = 0;
            classified_for = -1;
        } else {
            std::uint64_t left = spins_to_scan(options, totals);
            if (classified_for != totals.jackpot_threshold) {
                m = block.classify(totals.jackpot_threshold);
                classified_for = totals.jackpot_threshold;
            }
            std::uint64_t open = ~std::uint64_t{0} << pos;
            for (;;) {
                const std::uint64_t accepted = m.accepted & open;
                const std::uint64_t jackpots = m.jackpot & open;
                const std::uint64_t losing =
                    jackpots ? accepted & ((jackpots & -jackpots) - 1) : accepted;
                const std::uint64_t count = draws_in(losing);
                if (count >= left) [[unlikely]] {
                    // The spins left run out before the next jackpot.
                    pos = position_of(losing, left) + 1;
                    totals.dry_spins += static_cast<std::int64_t>(left);
                    totals.spins += static_cast<std::int64_t>(left);
                    break;
                }
                if (jackpots) {
                    pos = std::countr_zero(jackpots) + 1;
                    totals.dry_spins += static_cast<std::int64_t>(count + 1);
                    totals.spins += static_cast<std::int64_t>(count + 1);
                    jackpot = true;
                    break;
                }
                totals.dry_spins += static_cast<std::int64_t>(count);
                totals.spins += static_cast<std::int64_t>(count);
                left -= count;
                before = state_after_draws(within, before, width);
                block.next();
                m = block.classify(classified_for);
                open = ~std::uint64_t{0};
            }
        }
        if (jackpot) {
            ++totals.jackpots;
            // The class draw, scalar, from the state after the jackpot's draw; the block
            // goes on after it when it still holds the next draw.
            // Stepped by hand rather than through draw_below: the walk needs the count.
            // The first draw comes straight from the block's state.
            std::uint32_t state = state_after_draws(within, before, pos + 1);
            int drawn = 1;
            std::uint32_t value = raw_value(state);
            while (value >= static_cast<std::uint32_t>(class_draw_limit)) {
                state = state * random_source::multiplier + random_source::increment;
                ++drawn;
                value = raw_value(state);
            }
            rng.set_state(state);  // the reports never draw, but the state is kept exact
            if (pos + drawn < width) {
                pos += drawn;
            } else {
                before = state;
                block = lanes(state);
                pos = 0;
                classified_for = -1;
            }
            handle_jackpot(totals, value % class_draw_divisor, events);
        }
        if (run_ends(options, totals)) break;
    }
    rng.set_state(state_after_draws(within, before, pos));
    events.run_finished(totals);
}

}  // namespace
}  // namespace zetpa
