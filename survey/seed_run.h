#pragma once

#include <cstdint>
#include <span>

#include "sim/run.h"

namespace zetpa {

/// What the survey keeps of one seed's run: the figures of a CSV row, counted as zetpa's
/// report counts them.
struct seed_row {
    std::int32_t seed = 0;
    std::int64_t spins = 0;
    std::int64_t jackpots = 0;
    std::int64_t kakuhen_entries = 0;
    std::int64_t chains = 0;             // begun, one still running at the end included
    std::int64_t chain_total = 0;        // the lengths of the finished chains added up
    std::int64_t longest_chain = 0;      // of the finished chains
    std::int64_t longest_dry_spell = 0;  // of any jackpot; 0 without one
    std::int64_t draws = 0;              // raw draws read, at most 2^32: the whole cycle, or more
    bool begins_as_asked = false;        // the first jackpots came after the dry spells asked for

    friend bool operator==(const seed_row&, const seed_row&) = default;
};

/// The counts of a run's totals that a row keeps (all but the longest dry spell, which
/// the totals do not hold, and the opening).
void copy_counts(const run_totals& totals, seed_row& row);

/// The run of `seed` at `limits`. `opening` is a list of dry spells: `begins_as_asked` says
/// whether the run's first jackpots came after exactly these. Safe to call from several
/// threads at once.
seed_row survey_seed(const run_limits& limits, std::int32_t seed,
                     std::span<const std::int64_t> opening = {});

inline constexpr std::int64_t cycle_length = std::int64_t{1} << 32;  // the generator's states

/// The raw draws that a run from state `start` to state `end` read, capped at the whole
/// cycle, known from its accepted draws: one for each spin and one for each jackpot.
std::int64_t draws_read(std::uint32_t start, std::uint32_t end, std::int64_t accepted);

/// The limits of a run that makes the first `jackpots` jackpots of a run at `limits`, and
/// no more: enough to tell how a run begins.
run_limits opening_limits(const run_limits& limits, std::size_t jackpots);

}  // namespace zetpa
