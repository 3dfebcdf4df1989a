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

// On WebAssembly a call runs the code its function had when it was entered to its end: V8
// compiles each function quickly first and again, optimised, once it has run a while.
// Inlined into the run, the walk would keep the quick code until the run's function is
// entered again; out of line, its calls (one a thousand jackpots in a brief run) take the
// optimised code as soon as it is there.
#if defined(__wasm__)
#define ZETPA_WALK_OUT_OF_LINE [[gnu::noinline]]
#else
#define ZETPA_WALK_OUT_OF_LINE
#endif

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
    ZETPA_WALK_OUT_OF_LINE ZETPA_SCAN_TARGET walked walk_jackpots(run_totals& totals,
                                                                  std::uint64_t& left,
                                                                  std::int64_t wanted) {
        assert(left >= 1 && wanted >= 1);
        jackpots_walk w(*this, totals, left, wanted);
        int end = next_jackpot(batch_, w.tally.kind(), w.place);
        for (;;) {
            assert(w.place >= 0 && w.place <= end && end <= batch_draws);
            if (end == batch_draws) [[unlikely]] {
                if (w.spins_run_out_before(batch_draws)) break;
                end = w.cross_dry_batch();
                continue;
            }
            bool last = w.to_go == 1;
            if (w.careful) [[unlikely]] {
                if (w.spins_run_out_before(end)) break;
                w.spend_budget_to(end);
                last = last || w.budget == 0;
            }
            if (last) [[unlikely]] {
                w.end_on_jackpot(end);
                break;
            }
            end = w.pass_jackpot(end);
        }
        place_ = w.place;
        accepted_ = accepted_before_place(batch_, place_);
        return w.finish(accepted_, left);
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
            const class_draw c = draw_class(batch_, end);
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
    static ZETPA_SCAN_TARGET class_draw draw_class(const batch_masks& batch, int end) {
        std::uint32_t state = state_at(batch, end + 2);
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
    static ZETPA_SCAN_TARGET std::uint64_t kakuhen_bit(const batch_masks& batch,
                                                       [[maybe_unused]] bool classes, int place,
                                                       std::uint32_t value) {
        if constexpr (marks_kakuhen_classes<lanes>) {
            assert(classes);
            // The shift's count is taken mod 64, as the instruction takes it.
            const std::uint64_t marked =
                batch.kakuhen_class[block_of(place)] >> (static_cast<unsigned>(place) % 64);
            assert((marked & 1) ==
                   (value % static_cast<std::uint32_t>(class_draw_divisor) == 0 ? 1u : 0u));
            return marked;
        } else {
            return value % static_cast<std::uint32_t>(class_draw_divisor) == 0 ? 1 : 0;
        }
    }

    ZETPA_SCAN_TARGET void next_batch() { fill_next(batch_, draws_.generator, classes_); }

    /// A walk of jackpots under way (walk_jackpots): its place, what it has counted, and its
    /// steps. Every step is inlined into the walk's loop, and the loop's steps take and give
    /// values, never a reference to a variable of the loop's: the compiler then makes the
    /// same loop as from the code written out in one function, the totals in the same
    /// registers. (Steps that took the loop's variables by reference cost it a total spilled
    /// to the stack, which measured 1.5% slower for a whole run.)
    struct jackpots_walk {
        classified_draws<lanes>& draws;
        batch_masks& batch;  // draws.batch
        const bool classes;  // whether the batches have the kakuhen classes
        run_totals& totals;
        jackpot_tally tally;
        const std::uint64_t left;   // the spins the walk may make
        const std::int64_t wanted;  // and the jackpots
        int place;                  // where the stretch under way begins, in this batch
        // The accepted draws consumed, as counted from the walk's place on: this batch's
        // before `place` less those before the walk began, and those of the batches left.
        std::int64_t consumed;
        std::int64_t taken = 0;  // accepted draws taken by class draws, beyond one a jackpot
        std::int64_t to_go;      // the jackpots still to make
        // The spins of the stretch under way before this batch, while no jackpot has been
        // made since they were counted (to_go still at `carried_at`).
        std::int64_t carried, carried_at;
        std::uint64_t budget = 0;  // the spins left, kept up to date while careful
        bool careful = false;
        std::int64_t dry = 0;     // the dry spell where the walk ends
        bool on_jackpot = false;  // whether it ends on a jackpot

        [[gnu::always_inline]] ZETPA_SCAN_TARGET jackpots_walk(lane_walk& of, run_totals& t,
                                                               std::uint64_t spins,
                                                               std::int64_t jackpots)
            : draws(of.draws_),
              batch(of.batch_),
              classes(of.classes_),
              totals(t),
              tally(t),
              left(spins),
              wanted(jackpots),
              place(of.place_),
              consumed(-static_cast<std::int64_t>(of.accepted_)),
              to_go(jackpots),
              carried(t.dry_spins),
              carried_at(jackpots) {
            begin_batch(0, of.accepted_);
        }

        /// The spins made, were the walk to end at `at` in this batch.
        [[gnu::always_inline]] ZETPA_SCAN_TARGET std::int64_t spins_made(int at) const {
            return consumed + accepted_before_place(batch, at) - (wanted - to_go) - taken;
        }

        /// Whether the spins could run out before the batch's end, from `place` on, with
        /// `made` spins made so far.
        [[gnu::always_inline]] ZETPA_SCAN_TARGET void begin_batch(std::uint64_t made,
                                                                  std::uint32_t accepted) {
            budget = left - made;
            careful = batch_accepted(batch) - accepted >= budget;
        }

        /// The dry spell of the stretch under way up to `at`, the spin at `at` not included.
        [[gnu::always_inline]] ZETPA_SCAN_TARGET std::int64_t dry_before(int at) const {
            return (to_go == carried_at ? carried : 0) +
                   static_cast<std::int64_t>(spins_before(at));
        }

        /// The spins of the stretch under way that come before `at`.
        [[gnu::always_inline]] ZETPA_SCAN_TARGET std::uint64_t spins_before(int at) const {
            return accepted_before_place(batch, at) - accepted_before_place(batch, place);
        }

        /// The draws of this batch consumed, and the next batch.
        [[gnu::always_inline]] ZETPA_SCAN_TARGET void cross_batch() {
            consumed += batch_accepted(batch);
            fill_next(batch, draws.generator, classes);
        }

        /// The careful end of the spins: whether, in a careful batch, they run out before
        /// `at` (the next jackpot, or the batch's end); if so, the walk ends after the last
        /// of them, the draws after it not consumed.
        [[gnu::always_inline]] ZETPA_SCAN_TARGET bool spins_run_out_before(int at) {
            if (!careful || spins_before(at) < budget) return false;
            const int out = place_after_spins(batch, place, budget);
            dry = dry_before(out);
            place = out;
            return true;
        }

        /// The spins of a careful batch up to the jackpot at `end`, its own included, out of
        /// the budget, which holds them.
        [[gnu::always_inline]] ZETPA_SCAN_TARGET void spend_budget_to(int end) {
            budget -= spins_before(end) + 1;
        }

        /// The batch ran out of jackpots: its spins from `place` on are carried into the
        /// stretch under way, and the walk goes on at the next batch's first draw. Returns
        /// the next jackpot there, or its end.
        [[gnu::always_inline]] ZETPA_SCAN_TARGET int cross_dry_batch() {
            carried = dry_before(batch_draws);
            carried_at = to_go;
            cross_batch();
            place = 0;
            begin_batch(static_cast<std::uint64_t>(spins_made(0)), 0);
            return next_jackpot(batch, tally.kind(), 0);
        }

        /// The jackpot at `end` that ends the walk, its class draw made by the plain rules.
        [[gnu::always_inline]] ZETPA_SCAN_TARGET void end_on_jackpot(int end) {
            dry = dry_before(end) + 1;
            --to_go;
            const class_draw c = draw_class(batch, end);
            taken += c.taken;
            place = c.after;
            for (; place > batch_draws; place -= batch_draws) cross_batch();
            tally.settle(totals, c.klass);
            on_jackpot = true;
        }

        /// The jackpot at `end`, which the walk goes past. Its class draw, from the draw
        /// after the jackpot's, and the next jackpot at both thresholds from the draw after
        /// that: the guess that the class draw takes one raw value, which holds unless it is
        /// discarded or the batch ends first. (A guess past the end, at batch_draws + 1, reads
        /// within the masks a place it then drops.) Returns the next jackpot's place, or the
        /// batch's end.
        [[gnu::always_inline]] ZETPA_SCAN_TARGET int pass_jackpot(int end) {
            --to_go;
            int after = end + 2;
            int normal_end = next_jackpot(batch, 0, after);
            int kakuhen_end = next_jackpot(batch, 1, after);
            std::uint32_t state = state_at(batch, after);
            std::uint32_t value = raw_value(state);
            if (value >= static_cast<std::uint32_t>(class_draw_limit) || after > batch_draws)
                [[unlikely]] {
                const class_value accepted = draw_class_on(after, state, value);
                after = accepted.after;
                state = accepted.state;
                value = accepted.value;
                normal_end = next_jackpot(batch, 0, after);
                kakuhen_end = next_jackpot(batch, 1, after);
            }
            assert(state == state_at(batch, after));
            return settle_guessed(after, value, normal_end, kakuhen_end);
        }

        /// The raw value that a class draw accepts, the state it came from and the place
        /// after it.
        struct class_value {
            int after;
            std::uint32_t state, value;
        };

        /// The class draw's slow path, where the guess does not hold: from its raw value
        /// `value`, made from `state`, before `after`, the draw goes on past the discarded
        /// raw values (those accepted as spins are taken from the spins); when it ends past
        /// the batch, the walk goes on in the next one, the stretch under way beginning
        /// after the draw.
        [[gnu::always_inline]] ZETPA_SCAN_TARGET class_value draw_class_on(int after,
                                                                           std::uint32_t state,
                                                                           std::uint32_t value) {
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
                            accepted_before_place(batch, place));
            }
            return {after, state, value};
        }

        /// The settle of the guessed class: the class draw's accepted raw value `value` is
        /// the draw before `after`, and the next jackpot from there is at `normal_end` or
        /// `kakuhen_end`, by the threshold after this jackpot. The class is read from the
        /// batch's marks, the next jackpot taken with a conditional move once it is known,
        /// and the jackpot settled by the table (or by settle_jackpot when the histogram may
        /// need a new cell). Returns the next jackpot's place.
        [[gnu::always_inline]] ZETPA_SCAN_TARGET int settle_guessed(int after, std::uint32_t value,
                                                                    int normal_end,
                                                                    int kakuhen_end) {
            const std::uint64_t kakuhen = kakuhen_bit(batch, classes, after - 1, value);
            int next = normal_end;
            move_if_odd(tally.kind_after(kakuhen), kakuhen_end, next);
            const auto k = static_cast<std::uint32_t>(kakuhen & 1);
            if (tally.needs_more_cells()) [[unlikely]]
                tally.settle_in(totals, k ^ 1);
            else
                tally.settle(k);
            place = after;
            return next;
        }

        /// The walk's end: its spins, jackpots and dry spell into the totals, with `accepted`
        /// the accepted draws of the batch before its place; `spins_left` loses the spins made.
        [[gnu::always_inline]] ZETPA_SCAN_TARGET walked finish(std::uint32_t accepted,
                                                               std::uint64_t& spins_left) {
            const std::int64_t spins = consumed + accepted - (wanted - to_go) - taken;
            assert(spins >= 1 && static_cast<std::uint64_t>(spins) <= left);
            totals.spins += spins;
            totals.jackpots += wanted - to_go;
            totals.dry_spins = dry;
            if (to_go != wanted) tally.store(totals);
            spins_left -= static_cast<std::uint64_t>(spins);
            return {wanted - to_go, on_jackpot};
        }
    };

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
