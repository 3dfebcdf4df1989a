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
#include <array>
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
/// The spins to make before the stop request is looked at again, and never past a
/// positive spin limit, which is met exactly, so the spins made are still below it.
inline std::uint64_t spins_before_check(const run_options& options, const run_totals& totals) {
    std::uint64_t spins = spins_between_stop_checks;
    if (options.spin_limit > 0)
        spins = std::min(spins, static_cast<std::uint64_t>(options.spin_limit - totals.spins));
    return spins;
}

inline std::uint64_t spins_to_scan(const run_options& options, const run_totals& totals) {
    if (totals.jackpots == options.jackpot_limit || stop_requested()) return 1;
    return spins_before_check(options, totals);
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

/// The masks of the blocks that the lanes classify ahead of the walk through them, a ring
/// with a slot for each block; the lanes hold the block after the last.
///
/// Why ahead: the walk's test for a jackpot in a block is a branch that mostly goes one way.
/// When it goes the other, the processor throws away all it began past the branch, and
/// had the test waited on the block's own classification, that would be everything the
/// processor had queued up behind it: several blocks of vector work. With the masks made
/// some blocks earlier, the test waits on nothing, and a jackpot costs about one refill of
/// the pipeline. Each block is classified at both thresholds a run uses, so a jackpot that
/// changes the threshold leaves the blocks ahead as they are.
/// (The run keeps the lanes, the ring and the walk's slot as separate variables, so the
/// compiler can keep the lanes and the slot in registers.)
inline constexpr std::size_t blocks_ahead = 8;
using masks_ahead = std::array<run_masks, blocks_ahead>;

/// Fills the ring with the blocks from the one `generator` holds on.
template <class lanes>
ZETPA_SCAN_TARGET void fill_ahead(lanes& generator, masks_ahead& ring) {
    for (run_masks& slot : ring) {
        slot = generator.classify_run();
        generator.next();
    }
}

/// The walk leaves the block in `slot` for the next one, and the block after the last
/// takes its slot.
template <class lanes>
ZETPA_SCAN_TARGET void walk_on(lanes& generator, masks_ahead& ring, std::size_t& slot) {
    ring[slot] = generator.classify_run();
    generator.next();
    slot = (slot + 1) % blocks_ahead;
}

/// The run with a vector lane type, walking the masks of its blocks from jackpot to
/// jackpot.
///
/// A jackpot's class draw and the spins after it are draws of the same stream, so the
/// walk goes on from the draw after the class draw, in the same block or a later one; the
/// blocks never start anew except after a spin made alone. The state after any draw of a
/// block is one multiply and add from the state before the block, through the strides of
/// 0 to `width` + 1 draws, so the generator is never stepped draw by draw except for the
/// class draw's discarded values.
/// (No lambdas here: they would not inherit the function's instruction set, and calls
/// through them would keep the lanes out of registers.)
template <class lanes>
ZETPA_SCAN_TARGET void run_in_lanes(const run_options& options, random_source& rng,
                                    run_events& events) {
    static constexpr int width = lanes::width;
    // The strides of 0 to width + 1 draws: up to the class draw after a jackpot at the end.
    static constexpr auto within = strides_of<static_cast<std::size_t>(width) + 2>(0, 1);
    static constexpr lcg_stride block_stride = random_source::stride(width);

    run_totals totals;
    events.run_started(totals);

    std::uint32_t before = rng.state();  // the state before the walk's block
    lanes generator(before);
    masks_ahead ring;
    fill_ahead(generator, ring);
    std::size_t slot = 0;  // the walk's block in the ring
    int pos = 0;  // draws of the walk's block already consumed, 0 to width - 1

    // Only the first spin can find the run's end already there without a jackpot: after
    // any other, the stop test has just found the jackpot limit unmet and no stop requested.
    bool alone = totals.jackpots == options.jackpot_limit || stop_requested();
    for (;;) {
        bool jackpot = false;
        if (alone) [[unlikely]] {
            // A spin that can end the run without a jackpot is made alone, as the plain
            // loop makes it.
            rng.set_state(state_after_draws(within, before, pos));
            ++totals.dry_spins;
            ++totals.spins;
            jackpot = static_cast<std::int32_t>(rng.draw_below(spin_draw_limit, spin_draw_divisor)) <
                      totals.jackpot_threshold;
            before = rng.state();
            generator = lanes(before);
            fill_ahead(generator, ring);
            slot = 0;
            pos = 0;
        } else {
            std::uint64_t left = spins_before_check(options, totals);
            const int kind = run_masks::index_of(totals.jackpot_threshold);
            std::uint64_t open = ~std::uint64_t{0} << pos;
            for (;;) {
                const run_masks& m = ring[slot];
                const std::uint64_t accepted = m.accepted & open;
                const std::uint64_t jackpots = m.jackpot[kind] & open;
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
                before = block_stride.apply(before);
                walk_on(generator, ring, slot);
                open = ~std::uint64_t{0};
            }
        }
        if (jackpot) {
            ++totals.jackpots;
            // The class draw, scalar, from the state after the jackpot's draw; stepped by
            // hand rather than through draw_below, since the walk needs the count. The
            // first draw comes straight from the block's state.
            std::uint32_t state = state_after_draws(within, before, pos + 1);
            int drawn = 1;
            std::uint32_t value = raw_value(state);
            while (value >= static_cast<std::uint32_t>(class_draw_limit)) {
                state = state * random_source::multiplier + random_source::increment;
                ++drawn;
                value = raw_value(state);
            }
            rng.set_state(state);  // the reports never draw, but the state is kept exact
            pos += drawn;
            handle_jackpot(totals, value % class_draw_divisor, events);
        }
        // The walk's next draw may lie in a later block.
        while (pos >= width) [[unlikely]] {
            pos -= width;
            before = block_stride.apply(before);
            walk_on(generator, ring, slot);
        }
        if (run_ends(options, totals)) break;
        alone = false;
    }
    rng.set_state(state_after_draws(within, before, pos));
    events.run_finished(totals);
}

}  // namespace
}  // namespace zetpa
