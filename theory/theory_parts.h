#pragma once

// The pieces that the parts of the theory (theory/theory.h) are made of: the counts'
// figures and the longest figures of runs that one limit ends, and the counts' figures
// of runs that either limit may end.

#include <cstdint>
#include <optional>
#include <utility>

#include "theory/theory.h"

namespace zetpa::theory_parts {

/// Thrown where a stop is requested, and caught where the part began: what the part had
/// not finished is left out.
struct stopped_early {};

/// A place in a long loop where a stop request ends the work.
inline void stop_point(const theory_stop& stop) {
    if (stop.requested()) throw stopped_early{};
}

/// The length of a run: `length` spins, or `length` jackpots.
struct run_length {
    std::int64_t length = 0;
    bool in_jackpots = false;
};

/// Of runs that one limit ends: the jackpots, the average dry spell and the entry rate;
/// the kakuhen entries; the chains and the average chain length.
void jackpot_figures(const run_length& run, survey_theory& out, const theory_stop& stop,
                     const theory_spread& spread);
void entry_figures(const run_length& run, survey_theory& out, const theory_stop& stop);
void chain_figures(const run_length& run, survey_theory& out, const theory_stop& stop,
                   const theory_spread& spread);

/// Of runs to both limits, bounds above the chances that each limit ends one: that N
/// spins make fewer than W jackpots, and at least W.
struct ending_chances {
    double by_spins = 0, by_jackpots = 0;
};
ending_chances bounds_of_ending(std::int64_t spins, std::int64_t jackpots);

/// Of runs that either limit may end: the jackpots (the spin limit's, capped), the average
/// dry spell and the entry rate.
void jackpots_to_both_limits(std::int64_t spins, std::int64_t jackpots, survey_theory& out,
                             const theory_stop& stop, const theory_spread& spread);

/// Kakuhen entries, chains and the average chain length of runs that either limit may end:
/// spin by spin where that is short work and `spin_by_spin` allows it, else by transforms
/// (the tests hold each to a walk over every state).
void entries_to_both_limits(std::int64_t spins, std::int64_t jackpots, survey_theory& out,
                            const theory_stop& stop, bool spin_by_spin = true);
void chains_to_both_limits(std::int64_t spins, std::int64_t jackpots, survey_theory& out,
                           const theory_stop& stop, bool spin_by_spin = true);
inline void counts_to_both_limits(std::int64_t spins, std::int64_t jackpots, survey_theory& out,
                                  bool spin_by_spin = true) {
    entries_to_both_limits(spins, jackpots, out, {}, spin_by_spin);
    chains_to_both_limits(spins, jackpots, out, {}, spin_by_spin);
}

/// The law of the longest finished chain.
figure_law longest_chain_law(const run_length& run, const theory_stop& stop = {});

/// The law of the longest dry spell (of a jackpot; 0 without one).
figure_law longest_dry_spell_law(const run_length& run, const theory_stop& stop = {});

/// A figure's law, or why there is none.
struct law_or_gap {
    std::optional<figure_law> law;
    theory_gap gap = theory_gap::none;
};

/// The laws of the longest dry spell and of the longest finished chain of runs to both
/// limits, by whichever method serves at these limits; too_costly where none does
/// within the theory's bounds of time.
law_or_gap longest_dry_spell_to_both_limits(std::int64_t spins, std::int64_t jackpots,
                                            const theory_stop& stop);
law_or_gap longest_chain_to_both_limits(std::int64_t spins, std::int64_t jackpots,
                                        const theory_stop& stop);

/// The laws of the averages (quotient_laws.cpp): the entry rate over a jackpot limit,
/// a spin limit or both; the average chain length over one limit; the average dry spell
/// over a jackpot limit or both. Those from the joint law of two counts take its steps
/// through `spread`.
law_or_gap entry_rate_of_jackpots(std::int64_t w, const theory_stop& stop);
law_or_gap entry_rate_of_spins(std::int64_t n, const theory_stop& stop,
                               const theory_spread& spread);
law_or_gap entry_rate_of_both(std::int64_t n, std::int64_t w, const theory_stop& stop,
                              const theory_spread& spread);
law_or_gap average_chain_length_of(const run_length& run, const theory_stop& stop,
                                   const theory_spread& spread);
law_or_gap average_dry_spell_of_jackpots(std::int64_t w, const theory_stop& stop);
law_or_gap average_dry_spell_of_both(std::int64_t n, std::int64_t w, const theory_stop& stop);

/// Gives `t` the law, or its gap.
inline void set_law(figure_theory& t, law_or_gap law) {
    if (law.law)
        t.law = std::move(law.law);
    else
        t.law_gap = law.gap;
}

/// P(every dry spell within x) and P(every finished chain within y) of runs to N spins or
/// W jackpots, exactly, spin by spin: for short runs (and the tests).
double dry_spells_within_stopped(std::int64_t n, std::int64_t w, std::int64_t x);
double chains_within_stopped(std::int64_t n, std::int64_t w, int y);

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
