#pragma once

// The survey's second way to its rows: one walk of the path that all runs share.
//
// Every run reads the generator's one stream, whose 2^32 states form a single cycle; a
// seed only fixes where on the cycle its run begins. Right after a jackpot that leaves
// the machine in normal mode with no chain under way, a run is in the state in which a
// fresh run begins: two runs that are there at the same generator state make the same
// spins from then on, and only the counts they carry differ. So the cycle is walked once,
// in stretches that each begin fresh somewhere on it and fall into step with the next
// one where they overlap, and the walk is closed into one path around the cycle. A
// seed's run is then its own short start, up to the first such jackpot that it shares
// with the path, and after it a window of the path, whose figures come from a few
// look-ups (path_figures).

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/task_pool.h"
#include "sim/run.h"
#include "survey/path_figures.h"
#include "survey/seed_run.h"

namespace zetpa {

class shared_path {
public:
    static constexpr int default_stretches = 256;
    static constexpr std::int32_t default_overlap = 1 << 16;

    /// A walk in `stretches` pieces (at least 2), each going on for `overlap` spins past
    /// the place where the next one begins.
    explicit shared_path(int stretches = default_stretches, std::int32_t overlap = default_overlap);
    ~shared_path();

    int stretches() const { return static_cast<int>(walked_.size()); }

    /// Walks stretch `i`. Safe from several threads at once, each with its own `i`.
    void walk_stretch(int i);

    /// A stretch's walk as bytes, for a walk whose stretches are walked where no memory is
    /// shared (the page's workers): stretch `i`'s after walk_stretch(i), which it then
    /// gives up; and one put in from such bytes in place of walk_stretch(i), false for
    /// bytes that are not the walk of stretch `i` of a path of this shape
    /// (shared_path_bytes.cpp).
    std::vector<std::uint8_t> take_stretch_bytes(int i);
    bool put_stretch_bytes(int i, std::span<const std::uint8_t> bytes);

    /// The spins of all the stretches, and of those walked so far.
    std::int64_t spins_to_walk() const { return std::int64_t{spins_per_stretch_} * stretches(); }
    std::int64_t spins_walked() const { return spins_walked_.load(std::memory_order_relaxed); }

    /// Joins the stretches put in so far into the path, as far as they reach in its order,
    /// so that close() finds most of its work done: for a walk whose stretches come in one
    /// at a time to a thread that would wait for them (the page's joining worker). Each
    /// stretch's records go back once its part is joined. The path so joined begins at
    /// another of its jackpots than the one close() joins alone, with the same rows.
    void join_so_far();

    /// Once every stretch is walked: closes them into one path and sets up its look-ups,
    /// with `pool`'s threads and this one; false when two neighbouring stretches did not
    /// fall into step within their overlap, a figure did not fit its record (a dry spell
    /// above 65535 spins, a chain above 63 jackpots) or the memory for the records could
    /// not be had, and the path then gives no rows.
    bool close(task_pool& pool);
    /// Whether the path did not close for want of memory, rather than for a figure or a
    /// meeting: after close() gave false.
    bool short_of_memory() const { return short_of_memory_.load(std::memory_order_relaxed); }

    /// The row that survey_seed gives for `seed` at `limits`, field for field. Only after
    /// close() gave true; safe from several threads at once.
    seed_row row(const run_limits& limits, std::int32_t seed,
                 std::span<const std::int64_t> opening = {}) const;

    /// The rows in two halves, for a walk whose path is held where the runs' starts are
    /// not made (the page's joining worker and its walkers): each seed's start up to
    /// `look` jackpots, the place and the counts at each fresh start, as bytes, made
    /// without the path; then from those bytes the rows that row() gives with no
    /// opening, each seed's start made again only where it does not meet the path within
    /// them (or the bytes are not such starts).
    static std::vector<std::uint8_t> seed_starts(const run_limits& limits, std::int32_t first_seed,
                                                 std::int32_t count);
    /// A row's end, where the run ends, left to be walked where the path is not held: a
    /// fresh run from `state` to these limits ends there. `walk` 0: the row's draws are in.
    struct row_end {
        std::uint32_t state = 0;
        std::int32_t spin_limit = -1, jackpot_limit = 0;
        std::uint32_t walk = 0;
    };
    /// With `ends`, the rows' draws are left at 0 where their ends are left to walk
    /// (end_rows), one end a row.
    std::vector<seed_row> rows_from_starts(const run_limits& limits, std::int32_t first_seed,
                                           std::int32_t count, std::span<const std::uint8_t> starts,
                                           std::vector<row_end>* ends = nullptr) const;
    /// The draws of the rows whose ends rows_from_starts left, from those ends walked.
    static void end_rows(std::span<seed_row> rows, std::span<const row_end> ends);

    /// The closed path's jackpots, from one of them around to it again.
    const path_figures& figures() const { return figures_; }

    /// The path's jackpot right after which the generator is at `state` and a fresh run
    /// would begin there; none when the path has no such jackpot.
    std::optional<std::size_t> fresh_start_at(std::uint32_t state) const;
    /// The same by the state's place in the generator's cycle (cycle_places).
    std::optional<std::size_t> fresh_start_at_place(std::uint32_t place) const;

    /// A jackpot after which a fresh run would begin: normal mode, no chain under way.
    struct fresh_start {
        std::uint32_t place;    // of the generator's state after the class draw, in its cycle
        std::uint32_t jackpot;  // its index in the stretch, or in the path
    };
    /// A run from a seed's state at the first jackpot it shares with the path: its counts
    /// there, and the path's jackpot (shared_path.cpp).
    struct meeting;
    /// What the walk of a stretch keeps until the path is closed.
    struct walked_stretch {
        std::vector<std::uint16_t> dry_spells;
        std::vector<std::uint8_t> marks;  // jackpot_marks
        std::vector<fresh_start> fresh_starts;
        bool unfit = false;  // a figure too large for its record, or no room for them
        bool in = false;     // walked or put in, and not yet given up
    };

private:
    std::uint32_t stretch_start(int i) const;
    /// The steps of close(), which makes up for a lack of memory: where each stretch falls
    /// into step with the next (each stretch's fresh starts of entry and of leave), and
    /// the stretches' parts joined into the path; false where they do not close.
    struct parts {
        std::vector<std::size_t> entry, leave;
        std::vector<std::size_t> jackpots_before, fresh_before;  // each part's first in the path
    };
    /// What join_so_far has done: the meetings found, and the parts joined in the path's
    /// order, which begins with stretch 1's and ends with stretch 0's.
    struct joining;
    bool join_part(std::size_t i);
    bool finish_joining();
    bool meet_stretches(task_pool& pool, parts& p) const;
    bool join_stretches(task_pool& pool, const parts& p);
    bool index_fresh_starts();
    /// The generator's state after the path's jackpot `last` and `more` spins after it
    /// that make no jackpot.
    std::uint32_t state_at_end(std::size_t last, std::int64_t more) const;
    row_end end_of(std::size_t last, std::int64_t more) const;  // its walk
    static std::uint32_t walk_end(const row_end& end);
    /// row() for a run whose start met the path at `m`; `mismatch` when the `checked`
    /// jackpots that the start made did not begin with the opening.
    seed_row row_from_meeting(const run_limits& limits, std::int32_t seed, const meeting& m,
                              bool mismatch, std::int64_t checked,
                              std::span<const std::int64_t> opening, row_end* end = nullptr) const;

    std::int32_t spins_per_stretch_;
    std::int64_t spins_before_meeting_;  // that a stretch makes before it can meet the next
    std::int64_t meeting_spins_;         // how far into a stretch the one before can meet it
    std::vector<walked_stretch> walked_;
    std::atomic<std::int64_t> spins_walked_{0};
    std::atomic<bool> short_of_memory_{false};
    std::unique_ptr<joining> joining_;

    path_figures figures_;
    // The path's fresh starts in the path's order, which goes once around the cycle, their
    // places counted from the place where the path ends, so that they increase. Those
    // whose counted place has the upper bits b are directory_[b] to directory_[b + 1].
    std::uint32_t base_place_ = 0;
    std::unique_ptr<fresh_start[]> fresh_starts_;
    std::size_t fresh_count_ = 0;
    std::vector<std::uint32_t> directory_;
    // The path's first fresh start at or after each block of path_figures::block jackpots,
    // and fresh_count_ after the last block: those within block b are
    // fresh_by_block_[b] to fresh_by_block_[b + 1].
    std::vector<std::uint32_t> fresh_by_block_;
};

}  // namespace zetpa
