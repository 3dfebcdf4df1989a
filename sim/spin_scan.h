#pragma once

// The ways of making a run's spins, one scan path each, in one table: every path gives the
// same runs, draw for draw; they differ in the instruction set they need and in speed.

#include <array>
#include <cstdint>
#include <span>

#include "sim/random_source.h"
#include "sim/run.h"
#include "sim/run_totals.h"

namespace zetpa {

/// The vector paths classify the stream of raw draws in blocks of 64 draws, a batch of 64
/// blocks at a time.
inline constexpr int block_draws = 64;   // one bit each in a block's masks
inline constexpr int batch_blocks = 64;  // one bit each in `holds_jackpot`

/// The classification of a batch of consecutive blocks: a bit per draw, in draw order. A
/// draw is accepted when its value is below 31941, so that it makes a spin; a jackpot
/// when it is accepted and its value mod 1183 is below the threshold. The masks have an
/// entry past the last block, the walk's sentinel for the batch's end (sim/lane_batch.h).
struct batch_masks {
    std::uint32_t start;  // the state before the batch's first draw
    std::array<std::uint64_t, batch_blocks + 1> accepted;
    std::array<std::uint64_t, batch_blocks + 1> jackpot[2];  // at the normal, the kakuhen threshold
    std::array<std::uint32_t, batch_blocks + 1> accepted_before;  // in the blocks before
    std::array<std::uint32_t, batch_blocks + 1> block_start;      // the state before each block
    /// On the paths whose lanes make it: a bit per draw whose value, taken by a class draw,
    /// makes a kakuhen jackpot (below 30000 and a multiple of 3).
    std::array<std::uint64_t, batch_blocks + 1> kakuhen_class;
    std::uint64_t holds_jackpot[2];  // bit i: block i has a jackpot at that threshold
};

using run_function = void(const run_limits& limits, random_source& rng, run_events& events);

/// What a path's source file compiles, all of it for the path's instruction set. Beside
/// the run, the pieces of a vector path's walk, so that tests and benchmarks reach exactly
/// the code the run uses; they are null on a path without vector lanes.
struct scan_path_code {
    run_function* run;
    /// The raw draws after `state`, as the lanes make them; as many as `out` holds.
    void (*raw_draws)(std::uint32_t state, std::span<std::uint16_t> out);
    /// Classifies the batch whose first block holds the draw after `state`, then the
    /// `later` batches after it in turn, as a run does, leaving the last in `batch`; returns
    /// how many draws before `state` the first block begins (0 to 63).
    int (*fill_batch)(std::uint32_t state, int later, batch_masks& batch);
    /// Accepted draws from draw `pos` of block `block` up to, not including, draw `to_pos`
    /// (0 to 64) of block `to_block` (the same block or a later one).
    std::uint64_t (*accepted_between)(const batch_masks& batch, int block, int pos, int to_block,
                                      int to_pos);
    /// Moves draw `pos` of block `block` on past `spins` accepted draws (at least one, and
    /// no more than the batch holds from there): `pos` ends on the draw after the last,
    /// which may be 64.
    void (*walk_spins)(const batch_masks& batch, int& block, int& pos, std::uint64_t spins);
};

struct scan_path {
    const char* name;
    bool (*available)();  // whether this build and this processor can run it
    const scan_path_code* code;

    void run(const run_limits& limits, random_source& rng, run_events& events) const {
        code->run(limits, rng, events);
    }
    bool has_lanes() const { return code->fill_batch != nullptr; }
};

/// Every path of this build, the fastest first (as measured), the portable one last.
std::span<const scan_path> scan_paths();

/// The first path of the table that the processor can run, chosen once per process.
const scan_path& chosen_scan_path();

}  // namespace zetpa
