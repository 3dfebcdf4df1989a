#pragma once

// The pieces that theory_at (theory/theory.h) puts together: the counts' figures and the
// longest figures of runs that one limit ends, and the counts' figures of runs that
// either limit may end.

#include <cstdint>

#include "theory/theory.h"

namespace zetpa::theory_parts {

/// The length of a run: `length` spins, or `length` jackpots.
struct run_length {
    std::int64_t length = 0;
    bool in_jackpots = false;
};

/// Jackpots, average dry spell, kakuhen entries, entry rate, chains and average chain
/// length, into `out`.
void count_figures(const run_length& run, survey_theory& out);

/// The average dry spell and the entry rate of runs that either limit may end.
void averages_to_both_limits(std::int64_t spins, std::int64_t jackpots, survey_theory& out);

/// Kakuhen entries, chains and the average chain length of runs that either limit may end:
/// spin by spin where that is short work and `spin_by_spin` allows it, else by transforms
/// (the tests hold each to a walk over every state).
void counts_to_both_limits(std::int64_t spins, std::int64_t jackpots, survey_theory& out,
                           bool spin_by_spin = true);

/// The law of the longest finished chain.
figure_law longest_chain_law(const run_length& run);

/// The law of the longest dry spell (of a jackpot; 0 without one).
figure_law longest_dry_spell_law(const run_length& run);

/// P(every dry spell of a jackpot <= x) over n spins, by the exact recursion and by the
/// renewal root that long runs use (the tests hold one to the other).
double dry_spells_within_by_recursion(std::int64_t n, std::int64_t x);
double dry_spells_within_by_root(std::int64_t n, std::int64_t x);

/// P(every finished chain <= y) over n spins or jackpots, both ways.
double chains_within_by_recursion(std::int64_t n, int y, bool in_jackpots);
double chains_within_by_root(std::int64_t n, int y, bool in_jackpots);

/// The mean and population standard deviation of a law.
void fill_moments(figure_theory& t);

}  // namespace zetpa::theory_parts
