#pragma once

// The run on a vector path: a walk goes through the classified batches (sim/lane_batch.h)
// from jackpot to jackpot, and the run handles each jackpot as the plain loop does.
// Included by each vector path's source file after its ZETPA_SCAN_TARGET.
//
// What a jackpot costs is mostly waiting: the next jackpot's place depends on the
// threshold after this one, which depends on its class draw, which depends on this
// jackpot's place. So the walk does not wait for the class to begin the next stretch: it
// guesses that the class draw's first raw value is accepted (eleven times in twelve), finds
// the next jackpot from the draw after it at both thresholds while the class draw is made,
// and picks one with a conditional move once the class is known. The kakuhen rules are
// applied without a branch on the class (jackpot_tally), so the one-in-three class leaves
// no branch for the processor to guess wrong, and the totals they change stay in registers
// from one call of the events to the next.

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>

#include "sim/jackpot_tally.h"
#include "sim/lane_batch.h"
#include "sim/random_source.h"
#include "sim/run.h"
#include "sim/run_loop.h"
#include "sim/spin_scan.h"
#include "sim/spin_scan_blocks.h"

namespace zetpa {
namespace {

/// The lanes and the batch they classified last: what a walk reads.
template <block_lanes lanes>
struct classified_draws {
    lanes generator;  // at the block after the batch
    batch_masks batch;
};

// A walk makes no more spins than spins_before_check gives, and so fewer jackpots than its
// tally's counts of kakuhen entries and of chains begun can hold, 2^32 each.
static_assert(spins_between_stop_checks < std::uint64_t{1} << 32);

/// How a walk of jackpots ended.
struct walked {
    std::int64_t jackpots;  // made
    bool on_jackpot;        // the last spin made was a jackpot
};

/// A run's walk through the stream of draws, a classified batch at a time.
///
/// The walk's place (sim/lane_batch.h) is the next draw the run consumes, every draw before
/// it consumed; between walks it is a draw of the batch or the batch's end. A jackpot's
/// class draw and the spins after it are draws of the same stream, so the walk goes on from
/// the draw after the class draw; the blocks never begin anew except after a spin made
/// alone.
///
/// The draws are the caller's, apart from the walk: the batch fill, out of line, and the
/// reports' calls would otherwise see the walk's place, which then could not stay in
/// registers.
template <block_lanes lanes>
class lane_walk {
public:
    /// A walk whose next draw is the one after `state`. Walks of one jackpot at a time
    /// (`several` false) make their class draws by the plain rules, and their batches go
    /// without the kakuhen classes that only walks of several jackpots read.
    ZETPA_SCAN_TARGET lane_walk(classified_draws<lanes>& draws, std::uint32_t state, bool several)
        : draws_(draws), batch_(draws.batch), classes_(several) {
        restart_at(state);
    }

    /// The generator state after the last draw consumed.
    ZETPA_SCAN_TARGET std::uint32_t state() const { return state_at(batch_, place_); }

    /// Blocks begin anew, so that the walk's next draw is the one after `state`.
    ZETPA_SCAN_TARGET void restart_at(std::uint32_t state) {
        place_ = start_batch(batch_, draws_.generator, state, classes_);
        accepted_ = accepted_before_place(batch_, place_);
    }

    /// A spin made alone, as the plain loop makes it, from the walk's place; the blocks
    /// then begin anew after it. Leaves `rng` at the state after the spin.
    ZETPA_SCAN_TARGET bool spin_alone(random_source& rng, std::int32_t threshold) {
        rng.set_state(state());
        const auto r =
            static_cast<std::int32_t>(rng.draw_below(spin_draw_limit, spin_draw_divisor));
        restart_at(rng.state());
        return r < threshold;
    }

    /// Spins from the walk's place until `wanted` jackpots (at least 1) have been made and
    /// settled, or `left` spins (at least 1), whichever comes first; `left` keeps the spins
    /// not made. The totals are those of the plain loop after the last spin made, with
    /// `dry_spins` not yet set back to 0 after a jackpot on it.
    ///
    /// The spins are counted from the places, not stretch by stretch: the accepted draws
    /// consumed, less those that class draws took (one a jackpot, and the discarded ones of
    /// a class draw that are accepted as spins). Only a batch in which the spins could run
    /// out is walked counting each stretch (`careful`); the others cannot reach `left`.
    ZETPA_SCAN_TARGET walked walk_jackpots(run_totals& totals, std::uint64_t& left,
                                           std::int64_t wanted) {
        assert(left >= 1 && wanted >= 1);
        jackpot_tally tally(totals);
        int place = place_;  // where the stretch under way begins, in this batch
        // The accepted draws consumed, as counted from the walk's place on: this batch's
        // before `place` less those before the walk began, and those of the batches left.
        std::int64_t consumed = -static_cast<std::int64_t>(accepted_);
        std::int64_t taken = 0;  // accepted draws taken by class draws, beyond one a jackpot
        std::int64_t to_go = wanted;
        // The spins of the stretch under way before this batch, while no jackpot has been
        // made since they were counted (to_go still at `carried_at`).
        std::int64_t carried = totals.dry_spins, carried_at = wanted;
        std::uint64_t budget = 0;  // the spins left, kept up to date while careful
        bool careful = false;
        const auto spins_made = [&](int at) ZETPA_SCAN_TARGET {
            return consumed + accepted_before_place(batch_, at) - (wanted - to_go) - taken;
        };
        // Whether the spins could run out before the batch's end, from `place` on, with
        // `made` spins made so far.
        const auto begin_batch = [&](std::uint64_t made, std::uint32_t accepted) ZETPA_SCAN_TARGET {
            budget = left - made;
            careful = batch_accepted(batch_) - accepted >= budget;
        };
        const auto dry_before = [&](int at) ZETPA_SCAN_TARGET {
            return (to_go == carried_at ? carried : 0) +
                   static_cast<std::int64_t>(accepted_before_place(batch_, at) -
                                             accepted_before_place(batch_, place));
        };
        const auto cross_batch = [&]() ZETPA_SCAN_TARGET {
            consumed += batch_accepted(batch_);
            next_batch();
        };
        begin_batch(0, accepted_);
        int end = next_jackpot(batch_, tally.kind(), place);
        bool on_jackpot = false;
        std::int64_t dry;
        for (;;) {
            assert(place >= 0 && place <= end && end <= batch_draws);
            if (end == batch_draws) [[unlikely]] {
                // No jackpot in the rest of the batch: its spins, then the next batch.
                const std::uint64_t rest =
                    batch_accepted(batch_) - accepted_before_place(batch_, place);
                if (careful && rest >= budget) {
                    const int out = place_after_spins(batch_, place, budget);
                    dry = dry_before(out);
                    place = out;
                    break;
                }
                carried = dry_before(batch_draws);
                carried_at = to_go;
                cross_batch();
                place = 0;
                begin_batch(static_cast<std::uint64_t>(spins_made(0)), 0);
                end = next_jackpot(batch_, tally.kind(), 0);
                continue;
            }
            bool last = to_go == 1;
            if (careful) [[unlikely]] {
                const std::uint64_t losing =
                    accepted_before_place(batch_, end) - accepted_before_place(batch_, place);
                if (losing >= budget) {
                    const int out = place_after_spins(batch_, place, budget);
                    dry = dry_before(out);
                    place = out;
                    break;
                }
                budget -= losing + 1;
                last = last || budget == 0;
            }
            if (last) [[unlikely]] {
                // The jackpot that ends the walk, its class draw made by the plain rules.
                dry = dry_before(end) + 1;
                --to_go;
                const class_draw c = draw_class(end);
                taken += c.taken;
                place = c.after;
                for (; place > batch_draws; place -= batch_draws) cross_batch();
                tally.settle(totals, c.klass);
                on_jackpot = true;
                break;
            }
            --to_go;
            // The class draw, from the draw after the jackpot's, and the next jackpot at both
            // thresholds from the draw after that: the guess that the class draw takes one
            // raw value, which holds unless it is discarded or the batch ends first. (A guess
            // past the end, at batch_draws + 1, reads within the masks a place it then drops.)
            int after = end + 2;
            int normal_end = next_jackpot(batch_, 0, after);
            int kakuhen_end = next_jackpot(batch_, 1, after);
            std::uint32_t state = state_at(batch_, after);
            std::uint32_t value = raw_value(state);
            if (value >= static_cast<std::uint32_t>(class_draw_limit) || after > batch_draws)
                [[unlikely]] {
                while (value >= static_cast<std::uint32_t>(class_draw_limit)) {
                    taken += value < static_cast<std::uint32_t>(spin_draw_limit) ? 1 : 0;
                    state = state * random_source::multiplier + random_source::increment;
                    ++after;
                    value = raw_value(state);
                }
                if (after > batch_draws) {
                    for (; after > batch_draws; after -= batch_draws) cross_batch();
                    place = after;
                    carried = 0;
                    carried_at = to_go;
                    begin_batch(static_cast<std::uint64_t>(spins_made(place)),
                                accepted_before_place(batch_, place));
                }
                normal_end = next_jackpot(batch_, 0, after);
                kakuhen_end = next_jackpot(batch_, 1, after);
            }
            assert(state == state_at(batch_, after));
            const std::uint64_t kakuhen = kakuhen_bit(after - 1, value);
            end = normal_end;
            move_if_odd(tally.kind_after(kakuhen), kakuhen_end, end);
            const auto k = static_cast<std::uint32_t>(kakuhen & 1);
            if (tally.needs_more_cells()) [[unlikely]]
                tally.settle_in(totals, k ^ 1);
            else
                tally.settle(k);
            place = after;
        }
        place_ = place;
        accepted_ = accepted_before_place(batch_, place);
        const std::int64_t spins = consumed + accepted_ - (wanted - to_go) - taken;
        assert(spins >= 1 && static_cast<std::uint64_t>(spins) <= left);
        totals.spins += spins;
        totals.jackpots += wanted - to_go;
        totals.dry_spins = dry;
        if (to_go != wanted) tally.store(totals);
        left -= static_cast<std::uint64_t>(spins);
        return {wanted - to_go, on_jackpot};
    }

    /// walk_jackpots for one jackpot, for events that want a call on every jackpot: the
    /// totals stay where the events read them, stretch by stretch, as the plain loop keeps
    /// them, and the class draw is made by the plain rules.
    ZETPA_SCAN_TARGET walked walk_one(run_totals& totals, std::uint64_t& left) {
        assert(left >= 1);
        const int kind = totals.kakuhen_left != 0 ? 1 : 0;
        int place = place_;
        std::uint32_t accepted = accepted_;
        for (;;) {
            const int end = next_jackpot(batch_, kind, place);
            const std::uint64_t losing = accepted_before_place(batch_, end) - accepted;
            if (losing >= left) [[unlikely]] {
                count_spins(totals, left);
                place_ = place_after_spins(batch_, place, left);
                accepted_ = accepted_before_place(batch_, place_);
                left = 0;
                return {0, false};
            }
            if (end == batch_draws) [[unlikely]] {
                count_spins(totals, losing);
                left -= losing;
                next_batch();
                place = 0;
                accepted = 0;
                continue;
            }
            count_spins(totals, losing + 1);
            left -= losing + 1;
            ++totals.jackpots;
            const class_draw c = draw_class(end);
            for (place = c.after; place > batch_draws; place -= batch_draws) next_batch();
            settle_jackpot(totals, c.klass);
            place_ = place;
            accepted_ = accepted_before_place(batch_, place);
            return {1, true};
        }
    }

private:
    /// A class draw made by the plain rules.
    struct class_draw {
        std::uint32_t klass;
        int after;  // the place after it, which may lie past the batch's end
        int taken;  // its discarded raw values that are accepted as spins
    };

    /// The class draw of the jackpot at `end`, raw value by raw value, the first from the
    /// state of the draw after the jackpot's.
    ZETPA_SCAN_TARGET class_draw draw_class(int end) const {
        std::uint32_t state = state_at(batch_, end + 2);
        class_draw c{0, end + 2, 0};
        for (std::uint32_t value = raw_value(state);; value = raw_value(state)) {
            if (value < static_cast<std::uint32_t>(class_draw_limit)) [[likely]] {
                c.klass = value % static_cast<std::uint32_t>(class_draw_divisor);
                return c;
            }
            c.taken += value < static_cast<std::uint32_t>(spin_draw_limit) ? 1 : 0;
            state = state * random_source::multiplier + random_source::increment;
            ++c.after;
        }
    }

    /// Bit 0 set when the class draw whose accepted raw value `value` is the draw at `place`
    /// makes a kakuhen jackpot; the other bits are of no meaning. From the batch's marks
    /// where the lanes make them, which need not wait for the draw's state.
    ZETPA_SCAN_TARGET std::uint64_t kakuhen_bit(int place, std::uint32_t value) const {
        if constexpr (marks_kakuhen_classes<lanes>) {
            assert(classes_);
            // The shift's count is taken mod 64, as the instruction takes it.
            const std::uint64_t marked =
                batch_.kakuhen_class[block_of(place)] >> (static_cast<unsigned>(place) % 64);
            assert((marked & 1) ==
                   (value % static_cast<std::uint32_t>(class_draw_divisor) == 0 ? 1u : 0u));
            return marked;
        } else {
            return value % static_cast<std::uint32_t>(class_draw_divisor) == 0 ? 1 : 0;
        }
    }

    ZETPA_SCAN_TARGET void next_batch() { fill_next(batch_, draws_.generator, classes_); }

    classified_draws<lanes>& draws_;
    batch_masks& batch_;      // draws_.batch
    bool classes_;            // whether the batches have the kakuhen classes
    int place_;               // the next draw
    std::uint32_t accepted_;  // the accepted draws of the batch before it
};

/// Jackpots to make before the run has to look at them: the next that the events want a
/// call on, or the jackpot limit, whichever comes first.
inline std::int64_t jackpots_wanted(const run_limits& limits, const run_totals& totals,
                                    const jackpot_calls& calls) {
    std::int64_t wanted = calls.to_next();
    if (limits.jackpot_limit > totals.jackpots)
        wanted = std::min(wanted, limits.jackpot_limit - totals.jackpots);
    return wanted;
}

/// The run with a vector lane type: the walk from jackpot to jackpot.
template <block_lanes lanes>
ZETPA_SCAN_TARGET void run_in_lanes(const run_limits& limits, random_source& rng,
                                    run_events& events) {
    // A copy, which the compiler keeps in registers: as far as it knows, the events' calls
    // could change what `limits` refers to.
    const run_limits at = limits;
    run_totals totals;
    events.run_started(totals);
    jackpot_calls calls(events);
    classified_draws<lanes> draws;
    // Events that want every jackpot take the walk one jackpot at a time.
    const bool several = events.jackpots_per_call() > 1;
    lane_walk<lanes> walk(draws, rng.state(), several);
    // Only the first spin can find the run's end already there without a jackpot: after any
    // other, the stop test has just found the jackpot limit unmet and no stop requested.
    const bool alone = can_end_without_jackpot(at, totals);
    if (alone) [[unlikely]] {
        count_spins(totals, 1);
        if (walk.spin_alone(rng, totals.jackpot_threshold)) {
            ++totals.jackpots;
            const std::uint32_t klass = rng.draw_below(class_draw_limit, class_draw_divisor);
            walk.restart_at(rng.state());
            handle_jackpot(totals, klass, events, calls);
        }
    }
    if (!alone || !run_ends(at, totals)) {
        do {
            // The walks up to the next look at the stop request. Between jackpots only the
            // spin limit can end the run, which `left` keeps to; after one, the jackpot
            // limit, and a stop that the events' calls asked for.
            std::uint64_t left = spins_before_check(at, totals);
            for (;;) {
                const walked w =
                    several ? walk.walk_jackpots(totals, left, jackpots_wanted(at, totals, calls))
                            : walk.walk_one(totals, left);
                const bool due = calls.count(w.jackpots);
                if (!w.on_jackpot) break;
                if (due) {
                    rng.set_state(walk.state());  // what the events see: the plain loop's state
                    call_on_jackpot(totals, events);
                    if (stop_requested()) break;
                } else {
                    totals.dry_spins = 0;
                }
                if (totals.jackpots == at.jackpot_limit || left == 0) break;
            }
        } while (!run_ends(at, totals));
    }
    rng.set_state(walk.state());
    events.run_finished(totals);
}

/// A vector path's entry in the table of scan paths.
template <block_lanes lanes>
constexpr scan_path_code lanes_code() {
    return {run_in_lanes<lanes>, raw_draws_of_blocks<lanes>, fill_batch_after<lanes>,
            accepted_between, walk_spins};
}

}  // namespace
}  // namespace zetpa
