#pragma once

// The moments of the counts, the windows their laws are worked out over, and the figures
// built on a count's law.

#include <cstddef>
#include <cstdint>

#include "theory/theory.h"
#include "theory/transforms.h"

namespace zetpa::theory_parts {

struct moments {
    double mean = 0, variance = 0;
};

// Past these lengths the moment sums switch to their linear form (see count_moments).
inline constexpr std::uint64_t settled_spins = 1 << 16;
inline constexpr std::uint64_t settled_jackpots = 1 << 8;

/// The mean and variance of a count of marked steps after n steps of a three-state
/// chain from state 0, with a relative error near 1e-13: exact sums, not the law.
moments count_moments(const marked_chain& c, std::uint64_t n, std::uint64_t settled);

/// The values within 24 standard deviations of `mean` (or as many as asked) and 40 more
/// below, `above` more above: where a law of that mean and deviation lies but for a tail
/// far below double precision.
window spread_window(double mean, double deviation, double above = 40, double deviations = 24);

/// The spread window of a count of these moments, within 0 .. most.
window window_of(const moments& m, std::int64_t most);

/// A chain of jackpots, each with its wait, whose series carries the wait's spins less
/// the long-run mean.
marked_chain carrying_waits(marked_chain c);

/// The mean and variance of the spins that `jackpots` jackpots take.
moments spins_of_jackpots(std::int64_t jackpots);

/// A count's law as a figure's, from its `from`-th value on, scaled to add up to 1.
figure_law as_law(const count_law& c, std::size_t from = 0);

/// P(X = x) on a count's law.
double chance_of(const count_law& c, std::int64_t x);

/// The mean and deviation of Y / X + shift over the runs with X > 0, from E[Y; X = x]
/// and E[Y^2; X = x] / 2: centred, so that nothing cancels.
void ratio_theory(const count_law& c, double shift, figure_theory& out);

/// A count's moments and law as its figure's theory.
void set_count(figure_theory& t, const moments& m, figure_law law);

}  // namespace zetpa::theory_parts
