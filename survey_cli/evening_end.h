#pragma once

// Finding a seed from the end of an evening, as it stands on the screen: its last dry
// spells, its final statistics, or a line that says how many jackpots had come by which
// spin. Every seed's run walks the one cycle of the generator, so the last dry spells
// place a run on the cycle but not its start; with where the evening ended (the spin
// limit, or the spins at its last jackpot) they tell which seeds' evenings end so.

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "sim/run.h"
#include "survey/seed_run.h"

namespace zetpa {

/// What is known of an evening's end.
struct evening_end {
    std::vector<std::int64_t> last_dry_spells;  // its last jackpots' dry spells, oldest first
    // Its final statistics: jackpots, kakuhen entries and chains, each where given.
    std::optional<std::int64_t> jackpots, kakuhen_entries, chains;
    // A point of the evening: its at_jackpot-th jackpot (the last of the dry spells, when
    // those are given too) came at spin at_spin, where given; at the evening's spin limit,
    // its at_jackpot jackpots by then (is_evening_end).
    std::optional<std::int32_t> at_jackpot;
    std::optional<std::int64_t> at_spin;

    bool asked() const {
        return !last_dry_spells.empty() || jackpots || kakuhen_entries || chains || at_jackpot;
    }
};

/// Whether `end`'s point is at the evening's spin limit, where it ended: a table's closing
/// row, whose spins are the evening's and not its last jackpot's. There the point asks
/// for an evening of at_jackpot jackpots that runs to the limit.
bool is_evening_end(const run_limits& evening, const evening_end& end);

/// The limits that the runs are made at to be held against `end`: the evening's own,
/// or up to its at_jackpot-th jackpot.
run_limits end_search_limits(const run_limits& evening, const evening_end& end);

/// A seed's row at any limits, as the survey makes it.
using row_source = std::function<seed_row(const run_limits& limits, std::int32_t seed)>;

/// Whether the run whose `row` (at `limits`, from end_search_limits) is made by `rows`
/// ends as `end` says. The totals are the row's; each last dry spell is the spins from one
/// jackpot to the next, the row of a run that ends at that jackpot, so that the path the
/// runs share gives them as fast as it gives rows.
bool ends_as_asked(const seed_row& row, const run_limits& limits, const evening_end& end,
                   const row_source& rows);

/// Tasks that set `ends[i]` (as many as `rows`) to whether rows[i] ended as asked, each
/// for a stretch of the rows: independent of one another, none starts a thread. Each
/// looks at `stop` between rows and leaves the rest unset (0) once it is set. `rows`,
/// `end` and `ends` must outlive them; each keeps a copy of `source`.
std::vector<std::function<void()>> end_search_tasks(
    std::span<const seed_row> rows, const run_limits& limits, const evening_end& end,
    const row_source& source, std::vector<char>& ends, const std::atomic<bool>& stop);

}  // namespace zetpa
