#pragma once

// simulate_run's loop over block scans, shared by every scan path; included after
// sim/spin_scan_blocks.h by each path's source file, under the same ZETPA_SCAN_TARGET.
//
// The run goes from jackpot to jackpot. The spins between two jackpots draw nothing but
// the jackpot draw, and nothing looks at them but the stop test, so a block scan makes
// them in bulk; each jackpot is then handled as the plain spin-by-spin loop handles it,
// with the class draw taken from the generator state that the scan leaves. The
// differential tests in sim/run_differential_test.cpp hold this loop to the plain one,
// draw for draw.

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

/// The spins to make before the stop request is looked at again, and never past a
/// positive spin limit, which is met exactly, so the spins made are still below it.
inline std::uint64_t spins_before_check(const run_limits& limits, const run_totals& totals) {
    std::uint64_t spins = spins_between_stop_checks;
    if (limits.spin_limit > 0)
        spins = std::min(spins, static_cast<std::uint64_t>(limits.spin_limit - totals.spins));
    return spins;
}

// How many spins may pass before one of them could end the run without being a jackpot.
// The stop test looks at the spin limit, at the jackpot limit and at the stop request.
// A spin without a jackpot leaves the jackpot count as it was, so it meets the jackpot
// limit only when the count meets it already, which can be true only before the first
// spin (a jackpot limit of 0). That spin, and the spin after a stop request that is
// already there, the run makes alone, as the plain loop would; a request that comes during
// a stretch ends the run after it.
inline std::uint64_t spins_to_scan(const run_limits& limits, const run_totals& totals) {
    if (totals.jackpots == limits.jackpot_limit || stop_requested()) return 1;
    return spins_before_check(limits, totals);
}

/// Spins made without a jackpot, or up to and including one.
inline void count_spins(run_totals& totals, std::uint64_t spins) {
    totals.dry_spins += static_cast<std::int64_t>(spins);
    totals.spins += static_cast<std::int64_t>(spins);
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
inline bool run_ends(const run_limits& limits, const run_totals& totals) {
    return totals.spins == limits.spin_limit || totals.jackpots == limits.jackpot_limit ||
           stop_requested();
}

/// The run, with `scan` (a path's `scan_spins`) for its stretches.
template <auto scan>
ZETPA_SCAN_TARGET void run_in_blocks(const run_limits& limits, random_source& rng,
                                     run_events& events) {
    run_totals totals;
    events.run_started(totals);
    for (;;) {
        const scan_result stretch =
            scan(rng.state(), totals.jackpot_threshold, spins_to_scan(limits, totals));
        rng.set_state(stretch.state);
        count_spins(totals, stretch.spins);
        if (stretch.jackpot) {
            ++totals.jackpots;
            handle_jackpot(totals, rng.draw_below(class_draw_limit, class_draw_divisor), events);
        }
        // The stop test of the stretch's last spin; the spins before it were no jackpots
        // and met no limit.
        if (run_ends(limits, totals)) break;
    }
    events.run_finished(totals);
}

/// `bits` moved up by one, with a 1 shifted in when `mask` is empty.
ZETPA_SCAN_TARGET inline std::uint64_t shift_in_empty(std::uint64_t bits, std::uint64_t mask) {
#if defined(__x86_64__)
    // The compare sets the carry exactly when mask is 0 (mask - 1 borrows), and the add
    // with carry shifts it in: two instructions, where GCC makes four of the expression.
    asm("cmpq $1, %1\n\tadcq %0, %0" : "+r"(bits) : "r"(mask) : "cc");
    return bits;
#else
    return bits + bits + (mask == 0 ? 1 : 0);
#endif
}

constexpr std::uint64_t reversed_bits(std::uint64_t x) {
    x = (x >> 1 & 0x5555555555555555) | (x & 0x5555555555555555) << 1;
    x = (x >> 2 & 0x3333333333333333) | (x & 0x3333333333333333) << 2;
    x = (x >> 4 & 0x0F0F0F0F0F0F0F0F) | (x & 0x0F0F0F0F0F0F0F0F) << 4;
    return __builtin_bswap64(x);
}

/// The classification of a batch of consecutive blocks, made by the lanes ahead of the
/// walk through it.
///
/// Why a batch: the walk from jackpot to jackpot then finds the next jackpot with a few
/// bit operations instead of a loop over blocks whose end the processor cannot foresee.
/// A loop that stops at the block with the jackpot ends with a mispredicted branch at
/// every jackpot, and the processor throws away all it began past it; here the only
/// branch of that kind is the end of the batch, some jackpots apart. The batch is
/// classified at both thresholds a run uses, so a jackpot that changes the threshold
/// leaves it as it is, and the loop that classifies it has a fixed length.
inline constexpr int batch_blocks = 64;  // one bit each in `holds_jackpot`
inline constexpr int block_draws = 64;   // one bit each in a block's masks

struct block_batch {
    std::uint32_t start;  // the state before the batch's first block
    std::array<std::uint64_t, batch_blocks> accepted;
    std::array<std::uint64_t, batch_blocks> jackpot[2];  // at the normal, the kakuhen threshold
    std::array<std::uint32_t, batch_blocks + 1> accepted_before;  // in the blocks before
    std::uint64_t holds_jackpot[2];  // bit i: block i has a jackpot at that threshold

    /// The batch from `state` on, from the block that `generator` holds (the one after
    /// `state`). Out of line: one copy of the loop that classifies, with the lanes inlined
    /// into it, for all its callers.
    template <class lanes>
    [[gnu::noinline]] ZETPA_SCAN_TARGET void fill(lanes& generator, std::uint32_t state) {
        static_assert(lanes::width == block_draws);
        // A copy of the lanes that nothing else can reach: the compiler keeps it in
        // registers, where stores into the batch might otherwise alias it.
        lanes g = generator;
        start = state;
        std::uint32_t total = 0;
        std::uint64_t normal = 0, kakuhen = 0;
        for (int i = 0; i < batch_blocks; ++i) {
            const run_masks m = g.classify_run();
            g.next();
            const auto b = static_cast<std::size_t>(i);
            accepted[b] = m.accepted;
            jackpot[0][b] = m.jackpot[0];
            jackpot[1][b] = m.jackpot[1];
            accepted_before[b] = total;
            total += static_cast<std::uint32_t>(draws_in(m.accepted));
            // Block i's bit, set when it has no jackpot, goes in at the bottom, so that it
            // ends as bit 63 - i; the two are turned round after the last block.
            normal = shift_in_empty(normal, m.jackpot[0]);
            kakuhen = shift_in_empty(kakuhen, m.jackpot[1]);
        }
        accepted_before[batch_blocks] = total;
        holds_jackpot[0] = reversed_bits(~normal);
        holds_jackpot[1] = reversed_bits(~kakuhen);
        generator = g;
    }

    /// The batch after this one.
    template <class lanes>
    ZETPA_SCAN_TARGET void fill_next(lanes& generator) {
        fill(generator, state_after_draws(blocks, start, batch_blocks));
    }

    /// The state after `draws` draws of block `block` (0 to block_draws + 1 draws): one
    /// or two multiplies and adds from the batch's start, through the strides of whole
    /// blocks and of draws within a block.
    ZETPA_SCAN_TARGET std::uint32_t state_after(int block, int draws) const {
        return state_after_draws(within, state_after_draws(blocks, start, block), draws);
    }

    /// Accepted draws from draw `pos` of block `block` up to, not including, draw `to_pos`
    /// of block `to_block` (to_pos may be 0 to 64, `to_block` the same block or a later one).
    ZETPA_SCAN_TARGET std::uint64_t accepted_between(int block, int pos, int to_block,
                                                     int to_pos) const {
        const auto b = static_cast<std::size_t>(block), t = static_cast<std::size_t>(to_block);
        return accepted_before[t] - accepted_before[b] -
               draws_in(accepted[b] & ~(~std::uint64_t{0} << pos)) +
               draws_in(accepted[t] &
                        ~(to_pos == 64 ? std::uint64_t{0} : ~std::uint64_t{0} << to_pos));
    }

    // The strides of 0 to block_draws + 1 draws: up to the class draw after a jackpot at a
    // block's end; and of 0 to batch_blocks whole blocks.
    static constexpr auto within = strides_of<block_draws + 2>(0, 1);
    static constexpr auto blocks = strides_of<batch_blocks + 1>(0, block_draws);
};

/// Moves the walk on by `spins` accepted draws (at least one, and no more than the batch
/// holds after the walk's draw): `pos` ends on the draw after the last, which may be 64.
ZETPA_SCAN_TARGET inline void walk_spins(const block_batch& batch, int& block, int& pos,
                                         std::uint64_t spins) {
    for (;;) {
        const std::uint64_t open =
            batch.accepted[static_cast<std::size_t>(block)] & (~std::uint64_t{0} << pos);
        const std::uint64_t here = draws_in(open);
        if (spins <= here) {
            pos = position_of(open, spins) + 1;
            return;
        }
        spins -= here;
        ++block;
        pos = 0;
    }
}

/// The run with a vector lane type, walking the masks of its blocks from jackpot to
/// jackpot, a batch at a time.
///
/// A jackpot's class draw and the spins after it are draws of the same stream, so the
/// walk goes on from the draw after the class draw; the blocks never start anew except
/// after a spin made alone. The state after any draw comes from the batch's start
/// (block_batch::state_after), so the generator is never stepped draw by draw except for
/// the class draw's discarded values.
template <class lanes>
ZETPA_SCAN_TARGET void run_in_lanes(const run_limits& limits, random_source& rng,
                                    run_events& events) {
    static constexpr int width = block_draws;

    run_totals totals;
    events.run_started(totals);

    block_start first = first_block<lanes>(rng.state());
    lanes generator(first.state);
    block_batch batch;
    batch.fill(generator, first.state);
    int block = 0;         // the walk's block in the batch
    int pos = first.lead;  // draws of that block already consumed, 0 to width - 1

    // Only the first spin can find the run's end already there without a jackpot: after
    // any other, the stop test has just found the jackpot limit unmet and no stop requested.
    bool alone = totals.jackpots == limits.jackpot_limit || stop_requested();
    for (;;) {
        bool jackpot = false;
        if (alone) [[unlikely]] {
            // A spin that can end the run without a jackpot is made alone, as the plain
            // loop makes it.
            rng.set_state(batch.state_after(block, pos));
            count_spins(totals, 1);
            jackpot = static_cast<std::int32_t>(rng.draw_below(
                          spin_draw_limit, spin_draw_divisor)) < totals.jackpot_threshold;
            first = first_block<lanes>(rng.state());
            generator = lanes(first.state);
            batch.fill(generator, first.state);
            block = 0;
            pos = first.lead;
        } else {
            std::uint64_t left = spins_before_check(limits, totals);
            const int kind = run_masks::index_of(totals.jackpot_threshold);
            for (;;) {
                const auto b = static_cast<std::size_t>(block);
                const std::uint64_t here = batch.jackpot[kind][b] & (~std::uint64_t{0} << pos);
                const std::uint64_t later =
                    batch.holds_jackpot[kind] & (~std::uint64_t{1} << block);
                // Where the stretch ends: at the jackpot, in this block when it holds one
                // after the walk's draw, else in the first later block that holds one; or,
                // without a jackpot in the rest of the batch, at the batch's end.
                const bool holds = (here | later) != 0;
                int found = batch_blocks - 1;
                int at = width;
                if (holds) [[likely]] {
                    found = here ? block : std::countr_zero(later);
                    at = std::countr_zero(
                        here ? here : batch.jackpot[kind][static_cast<std::size_t>(found)]);
                }
                const std::uint64_t losing = batch.accepted_between(block, pos, found, at);
                if (losing >= left) [[unlikely]] {
                    // The spins left run out first.
                    walk_spins(batch, block, pos, left);
                    count_spins(totals, left);
                    break;
                }
                if (!holds) [[unlikely]] {
                    // The batch's spins, then the next batch.
                    count_spins(totals, losing);
                    left -= losing;
                    batch.fill_next(generator);
                    block = 0;
                    pos = 0;
                    continue;
                }
                count_spins(totals, losing + 1);
                block = found;
                pos = at + 1;
                jackpot = true;
                break;
            }
        }
        if (jackpot) {
            ++totals.jackpots;
            // The class draw, scalar, from the state after the jackpot's draw; stepped by
            // hand rather than through draw_below, since the walk needs the count. The
            // first draw comes straight from the block's state.
            std::uint32_t state = batch.state_after(block, pos + 1);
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
        // The walk's next draw may lie in a later block, or past the batch.
        while (pos >= width) [[unlikely]] {
            pos -= width;
            if (++block == batch_blocks) {
                batch.fill_next(generator);
                block = 0;
            }
        }
        if (run_ends(limits, totals)) break;
        alone = false;
    }
    rng.set_state(batch.state_after(block, pos));
    events.run_finished(totals);
}

}  // namespace
}  // namespace zetpa
