#pragma once

// The run on a vector path: a walk goes through the classified batches (sim/lane_batch.h)
// from jackpot to jackpot, and the run handles each jackpot as the plain loop does.
// Included by each vector path's source file after its ZETPA_SCAN_TARGET.

#include <bit>
#include <cassert>
#include <cstdint>

#include "sim/lane_batch.h"
#include "sim/random_source.h"
#include "sim/run.h"
#include "sim/run_loop.h"
#include "sim/spin_scan.h"
#include "sim/spin_scan_blocks.h"

namespace zetpa {
namespace {

/// `a` and `b` moved into `to_a` and `to_b` when `flag` is not 0: two conditional moves.
/// GCC makes a branch of the same choice written in C++, and where the choice is one that
/// the processor cannot foresee, the branch then costs a mispredict a few times in three.
ZETPA_SCAN_TARGET inline void move_if_nonzero(std::uint64_t flag, int a, int b, int& to_a,
                                              int& to_b) {
#if defined(__x86_64__)
    asm("testq %2, %2\n\tcmovnzl %3, %0\n\tcmovnzl %4, %1"
        : "+r"(to_a), "+r"(to_b)
        : "r"(flag), "r"(a), "r"(b)
        : "cc");
#else
    if (flag != 0) to_a = a, to_b = b;
#endif
}

/// Spins made in one step of a walk.
struct stretch {
    std::uint64_t spins;  // the jackpot's own spin included
    bool jackpot;         // the last spin was a jackpot (its class is not drawn yet)

    stretch(std::uint64_t spins_made, bool ends_in_jackpot = false)
        : spins(spins_made), jackpot(ends_in_jackpot) {}
    stretch operator+(std::uint64_t before) const { return {spins + before, jackpot}; }
    friend stretch operator+(std::uint64_t before, stretch s) { return s + before; }
};

/// A class draw: its result (0 is kakuhen) and the state after it.
struct class_result {
    std::uint32_t klass;
    std::uint32_t state;
};

/// The lanes and the batch they classified last: what a walk reads.
template <block_lanes lanes>
struct classified_draws {
    lanes generator;  // at the block after the batch
    batch_masks batch;
};

/// A run's walk through the stream of draws, a classified batch at a time.
///
/// The walk's place is draw `pos_` of block `block_` of the batch: the next draw the run
/// consumes, every draw before it consumed. Between steps `pos_` is 0 to 63; a step that
/// ends past a block's end carries the place into the block it lies in, through the next
/// batch when it is past the last block. A jackpot's class draw and the spins after it are
/// draws of the same stream, so the walk goes on from the draw after the class draw; the
/// blocks never begin anew except after a spin made alone.
///
/// The draws are the caller's, apart from the walk: the batch fill, out of line, and the
/// reports' calls would otherwise see the walk's place, which then could not stay in
/// registers.
template <block_lanes lanes>
class lane_walk {
public:
    /// A walk whose next draw is the one after `state`.
    ZETPA_SCAN_TARGET lane_walk(classified_draws<lanes>& draws, std::uint32_t state)
        : draws_(draws), batch_(draws.batch) {
        restart_at(state);
    }

    /// The generator state after the last draw consumed.
    ZETPA_SCAN_TARGET std::uint32_t state() const { return state_after(batch_, block_, pos_); }

    /// A spin made alone, as the plain loop makes it, from the walk's place; the blocks
    /// then begin anew after it. Leaves `rng` at the state after the spin.
    ZETPA_SCAN_TARGET bool spin_alone(random_source& rng, std::int32_t threshold) {
        rng.set_state(state());
        const auto r =
            static_cast<std::int32_t>(rng.draw_below(spin_draw_limit, spin_draw_divisor));
        restart_at(rng.state());
        return r < threshold;
    }

    /// The spins from the walk's place up to and including the next jackpot at the
    /// threshold whose masks are `kind`, or the first `left` spins (at least 1) when they
    /// come first.
    ZETPA_SCAN_TARGET stretch walk_stretch(int kind, std::uint64_t left) {
        assert(left >= 1);
        std::uint64_t spins = 0;
        for (;;) {
            assert_between_steps();
            const place end = stretch_end(kind);
            if (end.block == batch_blocks) [[unlikely]] {
                // No jackpot in the rest of the batch: its spins, then the next batch.
                const std::uint64_t losing =
                    accepted_between(batch_, block_, pos_, batch_blocks - 1, block_draws);
                if (losing >= left) return spins + walk_on(left);
                spins += losing;
                left -= losing;
                next_batch();
                continue;
            }
            const std::uint64_t losing = accepted_between(batch_, block_, pos_, end.block, end.pos);
            if (losing >= left) [[unlikely]]
                return spins + walk_on(left);
            block_ = end.block;
            pos_ = end.pos + 1;
            carry();
            return {spins + losing + 1, true};
        }
    }

    /// The class draw of the jackpot just walked to, scalar, from the walk's place. Stepped
    /// by hand rather than through draw_below, since the walk needs the count of draws; the
    /// first comes straight from the block's state.
    ZETPA_SCAN_TARGET class_result class_draw() {
        std::uint32_t state = state_after(batch_, block_, pos_ + 1);
        int drawn = 1;
        std::uint32_t value = raw_value(state);
        while (value >= static_cast<std::uint32_t>(class_draw_limit)) {
            state = state * random_source::multiplier + random_source::increment;
            ++drawn;
            value = raw_value(state);
        }
        pos_ += drawn;
        carry();
        assert(state == this->state());
        return {value % class_draw_divisor, state};
    }

private:
    /// A draw of the batch; `pos` may be 64, the end of the block.
    struct place {
        int block, pos;  // block 64: the end of the batch, without a jackpot before it
    };

    /// Where a stretch from the walk's place ends without a spin limit: at the next
    /// jackpot, in the walk's block when it holds one at or after the walk's place, else in
    /// the first later block that holds one; or, without a jackpot in the rest of the batch,
    /// at the batch's end. The walk's block and the first later one with a jackpot are both
    /// read, neither load waiting for the other, and the choice between them is a select:
    /// whether the next jackpot is in the same block is a guess the processor often gets
    /// wrong, and a branch would wait on the first load.
    ZETPA_SCAN_TARGET place stretch_end(int kind) const {
        const auto& jackpots = batch_.jackpot[kind];
        const std::uint64_t here = jackpots[static_cast<std::size_t>(block_)] >> pos_;
        const std::uint64_t later = batch_.holds_jackpot[kind] & (~std::uint64_t{1} << block_);
        // 64 without a later block with a jackpot; the load then reads block 0, unused.
        const int next = std::countr_zero(later);
        const std::uint64_t there = jackpots[static_cast<std::size_t>(next % batch_blocks)];
        assert(next == batch_blocks || there != 0);
        int block = next, pos = std::countr_zero(there);
        move_if_nonzero(here, block_, pos_ + std::countr_zero(here), block, pos);
        return {block, pos};
    }

    /// The walk moved on past `spins` spins without a jackpot.
    ZETPA_SCAN_TARGET stretch walk_on(std::uint64_t spins) {
        walk_spins(batch_, block_, pos_, spins);
        carry();
        return {spins, false};
    }

    /// The place between steps: a draw of the batch, not the end of a block.
    ZETPA_SCAN_TARGET void assert_between_steps() const {
        assert(block_ >= 0 && block_ < batch_blocks);
        assert(pos_ >= 0 && pos_ < block_draws);
    }

    /// Blocks begin anew, so that the walk's next draw is the one after `state`.
    ZETPA_SCAN_TARGET void restart_at(std::uint32_t state) {
        pos_ = start_batch(batch_, draws_.generator, state);
        block_ = 0;
    }

    ZETPA_SCAN_TARGET void next_batch() {
        fill_next(batch_, draws_.generator);
        block_ = 0;
        pos_ = 0;
    }

    /// A place past its block's end moved into the block it lies in.
    ZETPA_SCAN_TARGET void carry() {
        while (pos_ >= block_draws) [[unlikely]] {
                pos_ -= block_draws;
                if (++block_ == batch_blocks) {
                    fill_next(batch_, draws_.generator);
                    block_ = 0;
                }
            }
    }

    classified_draws<lanes>& draws_;
    batch_masks& batch_;  // draws_.batch
    int block_;
    int pos_;
};

/// The jackpot the walk has just reached, already counted: its class draw and its
/// settling, and the events' calls where they want them. True when they were called,
/// which may have asked the run to stop. `kind` becomes the masks of the threshold after
/// it, found right after settle_jackpot: the compiler then knows it on each of
/// settle_jackpot's branches, where a read at the next stretch would wait for it to pass
/// through memory.
template <block_lanes lanes>
[[gnu::always_inline]] ZETPA_SCAN_TARGET inline bool settle_walked_jackpot(
    lane_walk<lanes>& walk, run_totals& totals, int& kind, jackpot_calls& calls, random_source& rng,
    run_events& events) {
    const class_result c = walk.class_draw();
    settle_jackpot(totals, c.klass);
    // The threshold is the kakuhen one exactly while kakuhen has jackpots left, which each
    // of settle_jackpot's branches knows without reading the totals back.
    assert(run_masks::index_of(totals.jackpot_threshold) == (totals.kakuhen_left > 0 ? 1 : 0));
    kind = totals.kakuhen_left > 0 ? 1 : 0;
    if (!calls.due()) {
        totals.dry_spins = 0;
        return false;
    }
    rng.set_state(c.state);  // what the events see: the plain loop's state
    call_on_jackpot(totals, events);
    return true;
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
    lane_walk<lanes> walk(draws, rng.state());
    // Only the first spin can find the run's end already there without a jackpot: after any
    // other, the stop test has just found the jackpot limit unmet and no stop requested.
    const bool alone = can_end_without_jackpot(at, totals);
    if (alone) [[unlikely]] {
        count_spins(totals, 1);
        if (walk.spin_alone(rng, totals.jackpot_threshold)) {
            ++totals.jackpots;
            int kind;
            settle_walked_jackpot(walk, totals, kind, calls, rng, events);
        }
    }
    if (!alone || !run_ends(at, totals)) {
        do {
            // The stretches up to the next look at the stop request. Between jackpots only
            // the spin limit can end the run, which `left` keeps to; after one, the jackpot
            // limit, and a stop that the events' calls asked for.
            std::uint64_t left = spins_before_check(at, totals);
            int kind = run_masks::index_of(totals.jackpot_threshold);
            for (;;) {
                const stretch s = walk.walk_stretch(kind, left);
                count_spins(totals, s.spins);
                left -= s.spins;
                if (!s.jackpot) break;
                ++totals.jackpots;
                if (settle_walked_jackpot(walk, totals, kind, calls, rng, events) &&
                    stop_requested())
                    break;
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
