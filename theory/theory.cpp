#include "theory/theory.h"

#include <algorithm>
#include <cmath>

#include "theory/theory_parts.h"

namespace zetpa {
namespace {

using theory_parts::run_length;

void add_longest_figures(const run_length& run, survey_theory& t) {
    figure_theory& chain = t.figures[static_cast<std::size_t>(figure::longest_chain)];
    chain.law = theory_parts::longest_chain_law(run);
    theory_parts::fill_moments(chain);
    figure_theory& dry = t.figures[static_cast<std::size_t>(figure::longest_dry_spell)];
    dry.law = theory_parts::longest_dry_spell_law(run);
    theory_parts::fill_moments(dry);
}

survey_theory theory_of_run(const run_length& run) {
    survey_theory t;
    theory_parts::count_figures(run, t);
    add_longest_figures(run, t);
    return t;
}

// A limit that a run meets with a chance below this is one that never ends it, to
// every digit the theory shows.
constexpr double never = 1e-15;

}  // namespace

survey_theory theory_at(const run_limits& limits) {
    bool spins = limits.spin_limit > 0, jackpots = limits.jackpot_limit >= 1;
    if (!jackpots) return theory_of_run({limits.spin_limit, false});
    if (!spins) return theory_of_run({limits.jackpot_limit, true});
    // Both limits: the first met ends the run. Where one of them is all but never met
    // first, the theory is that of the other alone.
    // The longest figures of the spin limit alone only where that is the answer.
    const run_length spins_alone{limits.spin_limit, false};
    survey_theory by_spins;
    theory_parts::count_figures(spins_alone, by_spins);
    const figure_law& j = *by_spins[figure::jackpots].law;
    double reached = 1 - law_share(j, -1, static_cast<double>(limits.jackpot_limit) - 0.5);
    if (reached < never) {
        add_longest_figures(spins_alone, by_spins);
        return by_spins;
    }
    if (1 - reached < never) return theory_of_run({limits.jackpot_limit, true});
    // Otherwise the jackpots are those of the spin limit, capped, and the averages of dry
    // spells and entries, and the laws of kakuhen entries and chains, are summed over the
    // runs each limit ends.
    survey_theory both;
    figure_theory& capped = both.figures[static_cast<std::size_t>(figure::jackpots)];
    figure_law law;
    law.first = std::min<std::int64_t>(j.first, limits.jackpot_limit);
    law.chance.assign(static_cast<std::size_t>(limits.jackpot_limit - law.first + 1), 0);
    for (std::size_t i = 0; i < j.chance.size(); ++i) {
        std::int64_t v =
            std::min<std::int64_t>(j.first + static_cast<std::int64_t>(i), limits.jackpot_limit);
        law.chance[static_cast<std::size_t>(v - law.first)] += j.chance[i];
    }
    capped.law = law;
    theory_parts::fill_moments(capped);
    theory_parts::averages_to_both_limits(limits.spin_limit, limits.jackpot_limit, both);
    theory_parts::counts_to_both_limits(limits.spin_limit, limits.jackpot_limit, both);
    return both;
}

std::array<double, percentile_points.size()> law_percentiles(const figure_law& law) {
    std::array<double, percentile_points.size()> out{};
    std::size_t at = 0;
    double below = 0;
    for (std::size_t k = 0; k < percentile_points.size(); ++k) {
        double wanted = percentile_points[k] / 100.0;
        // A little slack for the rounding in the sums: a value whose share reaches the
        // point to within 1e-12 reaches it.
        while (at + 1 < law.chance.size() && below + law.chance[at] < wanted - 1e-12)
            below += law.chance[at++];
        out[k] = law.value_of(at);
    }
    return out;
}

double law_standing(const figure_law& law, double value) {
    double below = 0, equal = 0;
    for (std::size_t i = 0; i < law.chance.size(); ++i) {
        double v = law.value_of(i);
        if (v < value)
            below += law.chance[i];
        else if (v == value)
            equal += law.chance[i];
    }
    return std::clamp(below + equal / 2, 0.0, 1.0);
}

double law_share(const figure_law& law, double low, double high) {
    double share = 0;
    for (std::size_t i = 0; i < law.chance.size(); ++i) {
        double v = law.value_of(i);
        if (v >= low && v <= high) share += law.chance[i];
    }
    return share;
}

}  // namespace zetpa
