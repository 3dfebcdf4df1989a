#pragma once

// The batch of a vector path: its lanes classify the stream of draws 64 blocks at a time
// into the masks of a batch_masks, and the functions here read a batch's places: the state
// after a draw, the accepted draws between two places, the place some spins on. The walk
// from jackpot to jackpot (sim/lane_walk.h) goes through the batches. Included by
// sim/lane_walk.h, after the path's ZETPA_SCAN_TARGET.
//
// Why a batch: the walk then finds the next jackpot with a few bit operations instead of a
// loop over blocks whose end the processor cannot foresee. A loop that stops at the block
// with the jackpot ends with a mispredicted branch at every jackpot, and the processor
// throws away all it began past it; here the only branch of that kind is the end of the
// batch, some jackpots apart. The batch is classified at both thresholds a run uses, so a
// jackpot that changes the threshold leaves it as it is, and the loop that classifies it
// has a fixed length.

#include <array>
#include <bit>
#include <cassert>
#include <concepts>
#include <cstddef>
#include <cstdint>

#include "sim/random_source.h"
#include "sim/spin_scan.h"
#include "sim/spin_scan_blocks.h"

namespace zetpa {
namespace {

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

/// `a` moved into `to` when `flag` is 0: a conditional move. GCC makes a branch of the same
/// choice written in C++, and where the choice is one that the processor cannot foresee,
/// the branch then costs a mispredict a few times in three.
ZETPA_SCAN_TARGET inline void move_if_zero(std::uint64_t flag, int a, int& to) {
#if defined(__x86_64__)
    asm("testq %1, %1\n\tcmovzl %2, %0" : "+r"(to) : "r"(flag), "r"(a) : "cc");
#else
    if (flag == 0) to = a;
#endif
}

/// `a` moved into `to` when bit 0 of `flag` is set: a test and a conditional move.
ZETPA_SCAN_TARGET inline void move_if_odd(std::uint64_t flag, int a, int& to) {
#if defined(__x86_64__)
    asm("testl $1, %k1\n\tcmovnzl %2, %0" : "+r"(to) : "r"(flag), "r"(a) : "cc");
#else
    if (flag & 1) to = a;
#endif
}

constexpr std::uint64_t reversed_bits(std::uint64_t x) {
    x = (x >> 1 & 0x5555555555555555) | (x & 0x5555555555555555) << 1;
    x = (x >> 2 & 0x3333333333333333) | (x & 0x3333333333333333) << 2;
    x = (x >> 4 & 0x0F0F0F0F0F0F0F0F) | (x & 0x0F0F0F0F0F0F0F0F) << 4;
    return __builtin_bswap64(x);
}

/// Classifies the batch from `state` on, from the block that `generator` holds (the one
/// after `state`), and leaves `generator` at the block after the batch. Out of line: one
/// copy of the loop that classifies, with the lanes inlined into it, for all its callers.
/// The walk's places in a batch are numbers: place p is draw p % 64 of block p / 64, and
/// batch_draws, one past the last draw, is the batch's end. The sentinels one entry past
/// the last block (no draw accepted there, a jackpot at its first draw at both thresholds)
/// let the end be read as any other place: the accepted draws before it are the batch's,
/// and the next jackpot from any place after the last one is the end.
inline constexpr int batch_draws = batch_blocks * block_draws;

/// The block of a place, and its draw in the block.
constexpr std::size_t block_of(int place) { return static_cast<unsigned>(place) / block_draws; }
constexpr int draw_of(int place) {
    return static_cast<int>(static_cast<unsigned>(place) % block_draws);
}

/// Sets the sentinels past the last block.
inline void set_sentinels(batch_masks& batch) {
    batch.accepted[batch_blocks] = 0;
    batch.kakuhen_class[batch_blocks] = 0;  // read only by guesses that are then dropped
    batch.jackpot[0][batch_blocks] = batch.jackpot[1][batch_blocks] = 1;
}

inline bool sentinels_hold(const batch_masks& batch) {
    return batch.accepted[batch_blocks] == 0 && batch.jackpot[0][batch_blocks] == 1 &&
           batch.jackpot[1][batch_blocks] == 1;
}

/// Whether the lanes mark the blocks with a jackpot from the stored masks, several at a
/// time, rather than as each block is classified.
template <class lanes>
concept marks_blocks_at_once = requires(const std::uint64_t* masks) {
    { lanes::nonzero_masks(masks) } -> std::same_as<std::uint64_t>;
};

/// Classifies the batch from `state` on, from the block that `generator` holds (the one
/// after `state`), and leaves `generator` at the block after the batch. Out of line: one
/// copy of the loop that classifies, with the lanes inlined into it, for all its callers.
template <block_lanes lanes, bool with_classes>
[[gnu::noinline]] ZETPA_SCAN_TARGET void fill(batch_masks& batch, lanes& generator,
                                              std::uint32_t state) {
    // A copy of the lanes that nothing else can reach: the compiler keeps it in registers,
    // where stores into the batch might otherwise alias it.
    lanes g = generator;
    batch.start = state;
    std::uint32_t total = 0;
    // The blocks' start states, one multiply and add a block, which the vector units leave
    // room for, so that the walk finds a draw's state with one more.
    constexpr lcg_stride block_step = random_source::stride(block_draws);
    std::uint32_t block_state = state;
    std::uint64_t normal = 0, kakuhen = 0;
    for (int i = 0; i < batch_blocks; ++i) {
        const auto b = static_cast<std::size_t>(i);
        const run_masks m = g.classify_run();
        if constexpr (with_classes) batch.kakuhen_class[b] = g.kakuhen_classes();
        g.next();
        batch.accepted[b] = m.accepted;
        batch.jackpot[0][b] = m.jackpot[0];
        batch.jackpot[1][b] = m.jackpot[1];
        batch.accepted_before[b] = total;
        total += static_cast<std::uint32_t>(draws_in(m.accepted));
        batch.block_start[b] = block_state;
        block_state = block_step.apply(block_state);
        if constexpr (!marks_blocks_at_once<lanes>) {
            // Block i's bit, set when it has no jackpot, goes in at the bottom, so that it
            // ends as bit 63 - i; the two are turned round after the last block.
            normal = shift_in_empty(normal, m.jackpot[0]);
            kakuhen = shift_in_empty(kakuhen, m.jackpot[1]);
        }
    }
    batch.accepted_before[batch_blocks] = total;
    batch.block_start[batch_blocks] = block_state;
    if constexpr (marks_blocks_at_once<lanes>) {
        batch.holds_jackpot[0] = lanes::nonzero_masks(batch.jackpot[0].data());
        batch.holds_jackpot[1] = lanes::nonzero_masks(batch.jackpot[1].data());
    } else {
        batch.holds_jackpot[0] = reversed_bits(~normal);
        batch.holds_jackpot[1] = reversed_bits(~kakuhen);
    }
#ifndef NDEBUG
    assert(sentinels_hold(batch));
    for (std::size_t b = 0; b < batch_blocks; ++b)
        for (int k = 0; k < 2; ++k)
            assert((batch.holds_jackpot[k] >> b & 1) == (batch.jackpot[k][b] != 0 ? 1u : 0u));
#endif
    generator = g;
}

// The strides of 0 to 63 draws, from a block's start to any of its draws.
constexpr auto draw_strides = strides_of<block_draws>(0, 1);

/// Classifies the batch from `state` on, as fill does, with the kakuhen classes when
/// `classes` asks for them and the lanes make them.
template <block_lanes lanes>
ZETPA_SCAN_TARGET void fill_in(batch_masks& batch, lanes& generator, std::uint32_t state,
                               bool classes) {
    if constexpr (marks_kakuhen_classes<lanes>) {
        if (classes) return fill<lanes, true>(batch, generator, state);
    }
    fill<lanes, false>(batch, generator, state);
}

/// The batch after `batch`, from `generator` at the block after it.
template <block_lanes lanes>
ZETPA_SCAN_TARGET void fill_next(batch_masks& batch, lanes& generator, bool classes = true) {
    fill_in(batch, generator, batch.block_start[batch_blocks], classes);
}

/// The state after the draws before `place` (0 to batch_draws + 1: a class draw may look
/// one past the end): a multiply and an add from its block's start.
ZETPA_SCAN_TARGET inline std::uint32_t state_at(const batch_masks& batch, int place) {
    assert(place >= 0 && place <= batch_draws + 1);
    return state_after_draws(draw_strides, batch.block_start[block_of(place)], draw_of(place));
}

/// The low `n` bits of `mask` (n from 0 to 63).
ZETPA_SCAN_TARGET inline std::uint64_t low_bits(std::uint64_t mask, int n) {
    return mask & ~(~std::uint64_t{0} << n);
}

/// The accepted draws of the batch before `place`.
[[gnu::always_inline]] ZETPA_SCAN_TARGET inline std::uint32_t accepted_before_place(
    const batch_masks& batch, int place) {
    assert(place >= 0 && place <= batch_draws && sentinels_hold(batch));
    const std::size_t block = block_of(place);
    return batch.accepted_before[block] +
           static_cast<std::uint32_t>(draws_in(low_bits(batch.accepted[block], draw_of(place))));
}

/// The accepted draws of the whole batch.
ZETPA_SCAN_TARGET inline std::uint32_t batch_accepted(const batch_masks& batch) {
    return batch.accepted_before[batch_blocks];
}

/// The place of the first jackpot at or after `place` at the threshold whose masks are
/// `kind`, or the batch's end. The walk's block and the first later one with a jackpot are
/// both read, neither load waiting for the other, and the choice between them is a select:
/// whether the next jackpot is in the same block is a guess the processor often gets wrong,
/// and a branch would wait on the first load. A place one past the end, batch_draws + 1,
/// which a guess of the walk may ask for before it drops the guess, reads within the masks
/// and gives a place of no meaning.
ZETPA_SCAN_TARGET inline int next_jackpot(const batch_masks& batch, int kind, int place) {
    assert(place >= 0 && place <= batch_draws + 1 && sentinels_hold(batch));
    const auto& jackpots = batch.jackpot[kind];
    const std::size_t block = block_of(place);
    const std::uint64_t here = jackpots[block] >> draw_of(place);
    // At the end (block 64) `here` holds the sentinel; the shift's count is taken mod 64 so
    // that `later` stays defined there.
    const std::uint64_t later = batch.holds_jackpot[kind] & (~std::uint64_t{1} << (block % 64));
    // 64 without a later block with a jackpot: the sentinel block, whose jackpot is the end.
    const int next = std::countr_zero(later);
    const int there = next * block_draws + std::countr_zero(jackpots[static_cast<unsigned>(next)]);
    int found = place + std::countr_zero(here);
    move_if_zero(here, there, found);
    assert(place > batch_draws || (found >= place && found <= batch_draws));
    return found;
}

/// The place after the `spins`-th accepted draw from `place` on (at least one, and no more
/// than the batch holds from there).
ZETPA_SCAN_TARGET inline int place_after_spins(const batch_masks& batch, int place,
                                               std::uint64_t spins) {
    assert(spins >= 1 &&
           accepted_before_place(batch, place) + spins <= batch.accepted_before[batch_blocks]);
    std::size_t block = block_of(place);
    std::uint64_t open = batch.accepted[block] & (~std::uint64_t{0} << draw_of(place));
    for (std::uint64_t here = draws_in(open); spins > here; here = draws_in(open)) {
        spins -= here;
        open = batch.accepted[++block];
    }
    return static_cast<int>(block) * block_draws + position_of(open, spins) + 1;
}

/// `scan_path_code::accepted_between`.
ZETPA_SCAN_TARGET inline std::uint64_t accepted_between(const batch_masks& batch, int block,
                                                        int pos, int to_block, int to_pos) {
    assert(block >= 0 && block <= to_block && to_block < batch_blocks);
    assert(pos >= 0 && pos <= block_draws && to_pos >= 0 && to_pos <= block_draws);
    assert(block < to_block || pos <= to_pos);
    return accepted_before_place(batch, to_block * block_draws + to_pos) -
           accepted_before_place(batch, block * block_draws + pos);
}

/// `scan_path_code::walk_spins`.
ZETPA_SCAN_TARGET inline void walk_spins(const batch_masks& batch, int& block, int& pos,
                                         std::uint64_t spins) {
    assert(block >= 0 && block < batch_blocks && pos >= 0 && pos < block_draws);
    const int after = place_after_spins(batch, block * block_draws + pos, spins);
    block = (after - 1) / block_draws;
    pos = after - block * block_draws;
}

/// Starts `generator` and fills `batch` with the blocks of the draws after `state`; returns
/// how many draws of the first block come before that state's next draw.
template <block_lanes lanes>
ZETPA_SCAN_TARGET int start_batch(batch_masks& batch, lanes& generator, std::uint32_t state,
                                  bool classes = true) {
    const block_start first = first_block<lanes>(state);
    generator = lanes(first.state);
    set_sentinels(batch);
    fill_in(batch, generator, first.state, classes);
    return first.lead;
}

/// `scan_path_code::fill_batch`.
template <block_lanes lanes>
ZETPA_SCAN_TARGET int fill_batch_after(std::uint32_t state, int later, batch_masks& batch) {
    lanes generator;
    const int lead = start_batch(batch, generator, state);
    for (int i = 0; i < later; ++i) fill_next(batch, generator);
    return lead;
}

}  // namespace
}  // namespace zetpa
