/*
 * Plans which limits can end a run, sends each part of the theory to the numeric routines for that
 * case, and reads percentiles, standings and shares off finished laws. The plan comes first, since
 * work_out picks its routines by plan.ends; after that the parts can run in any order, as they
 * meet only in the survey_theory they fill. Routines leave a figure empty where they have no
 * result, and mark_missing then records why. Stops travel as an exception that work_out turns into
 * gaps, so callers see them only as data.
 */
#include "theory/theory.h"

#include <algorithm>
#include <cmath>

#include "theory/theory_parts.h"

namespace zetpa {
namespace {

using theory_parts::run_length;

// A limit that a run meets first with a chance below this is one that never ends it, to
// every digit the theory shows.
constexpr double never = 1e-15;

// These tables must match what each part's routines write: mark_missing goes by them to fill in
// gaps, and a figure listed under two parts would be written by both.
constexpr figure jackpot_part_figures[] = {figure::jackpots, figure::average_dry_spell,
                                           figure::entry_rate};
constexpr figure entry_part_figures[] = {figure::kakuhen_entries};
constexpr figure chain_part_figures[] = {figure::chains, figure::average_chain_length};
constexpr figure longest_chain_figures[] = {figure::longest_chain};
constexpr figure longest_dry_spell_figures[] = {figure::longest_dry_spell};

// The law has to be in place before fill_moments, which works out the mean and deviation from it
// and does nothing without one.
void add_longest(figure_theory& t, figure_law law) {
    t.law = std::move(law);
    theory_parts::fill_moments(t);
}

// Without a law there are no moments either, so both gaps take the same reason. It is set here,
// before mark_missing runs, and so survives it.
void add_longest(figure_theory& t, theory_parts::law_or_gap law) {
    if (law.law) return add_longest(t, std::move(*law.law));
    t.moments_gap = t.law_gap = law.gap;
}

/// A part of runs that one limit ends.
void work_out_one_limit(const run_length& run, theory_part part, survey_theory& out,
                        const theory_stop& stop, const theory_spread& spread) {
    switch (part) {
        case theory_part::jackpots: return theory_parts::jackpot_figures(run, out, stop, spread);
        case theory_part::kakuhen_entries: return theory_parts::entry_figures(run, out, stop);
        case theory_part::chains: return theory_parts::chain_figures(run, out, stop, spread);
        case theory_part::longest_chain:
            return add_longest(out[figure::longest_chain],
                               theory_parts::longest_chain_law(run, stop));
        case theory_part::longest_dry_spell:
            return add_longest(out[figure::longest_dry_spell],
                               theory_parts::longest_dry_spell_law(run, stop));
    }
}

/// A part of runs that either limit may end.
void work_out_both_limits(const run_limits& limits, theory_part part, survey_theory& out,
                          const theory_stop& stop, const theory_spread& spread) {
    const std::int64_t n = limits.spin_limit, w = limits.jackpot_limit;
    switch (part) {
        case theory_part::jackpots:
            return theory_parts::jackpots_to_both_limits(n, w, out, stop, spread);
        case theory_part::kakuhen_entries:
            return theory_parts::entries_to_both_limits(n, w, out, stop);
        case theory_part::chains: return theory_parts::chains_to_both_limits(n, w, out, stop);
        case theory_part::longest_chain:
            return add_longest(out[figure::longest_chain],
                               theory_parts::longest_chain_to_both_limits(n, w, stop));
        case theory_part::longest_dry_spell:
            return add_longest(out[figure::longest_dry_spell],
                               theory_parts::longest_dry_spell_to_both_limits(n, w, stop));
    }
}

/// Gives the missing parts of the part's figures `gap`, where they have none yet.
void mark_missing(survey_theory& out, theory_part part, theory_gap gap) {
    for (figure f : figures_of(part)) {
        figure_theory& t = out[f];
        // The mean stands for the deviation too. A reason already given, such as too_costly, is
        // kept.
        if (!t.mean && t.moments_gap == theory_gap::none) t.moments_gap = gap;
        if (!t.law && t.law_gap == theory_gap::none) t.law_gap = gap;
    }
}

}  // namespace

bool survey_theory::stopped() const {
    return std::any_of(figures.begin(), figures.end(), [](const figure_theory& t) {
        return t.moments_gap == theory_gap::stopped || t.law_gap == theory_gap::stopped;
    });
}

theory_plan plan_theory(const run_limits& limits) {
    theory_plan plan;
    plan.limits = limits;
    const bool spins = limits.spin_limit > 0, jackpots = limits.jackpot_limit >= 1;
    // With no jackpot limit the plan keeps its default, ending_limits::spins.
    if (!jackpots) return plan;
    plan.ends = ending_limits::jackpots;
    if (!spins) return plan;
    // Both limits: the first met ends the run. Where one of them is all but never met
    // first, the theory is that of the other alone.
    const theory_parts::ending_chances c =
        theory_parts::bounds_of_ending(limits.spin_limit, limits.jackpot_limit);
    // For example, a bound of 1e-20 on ending by jackpots leaves the spin limit alone, while
    // bounds of 0.3 and 0.9 keep both.
    plan.ends = c.by_jackpots < never ? ending_limits::spins
                : c.by_spins < never  ? ending_limits::jackpots
                                      : ending_limits::both;
    return plan;
}

// The spans point into constants that last as long as the program, so callers may keep them.
std::span<const figure> figures_of(theory_part part) {
    switch (part) {
        case theory_part::jackpots: return jackpot_part_figures;
        case theory_part::kakuhen_entries: return entry_part_figures;
        case theory_part::chains: return chain_part_figures;
        case theory_part::longest_chain: return longest_chain_figures;
        case theory_part::longest_dry_spell: return longest_dry_spell_figures;
    }
    return {};
}

void work_out(const theory_plan& plan, theory_part part, survey_theory& out,
              const theory_stop& stop, const theory_spread& spread) {
    try {
        theory_parts::stop_point(stop);
        switch (plan.ends) {
            case ending_limits::spins:
                // The flag tells whether the length counts jackpots (true) or spins (false).
                work_out_one_limit({plan.limits.spin_limit, false}, part, out, stop, spread);
                break;
            case ending_limits::jackpots:
                work_out_one_limit({plan.limits.jackpot_limit, true}, part, out, stop, spread);
                break;
            case ending_limits::both:
                work_out_both_limits(plan.limits, part, out, stop, spread);
                break;
        }
        // Reached when the routines return normally: whatever is still empty has no method at
        // these limits.
        mark_missing(out, part, theory_gap::no_method);
    } catch (const theory_parts::stopped_early&) {
        // Figures finished before the stop keep their values, as only empty ones are marked. Other
        // exceptions, std::bad_alloc among them, pass through to the caller.
        mark_missing(out, part, theory_gap::stopped);
    }
}

survey_theory theory_at(const run_limits& limits, const theory_stop& stop,
                        const theory_spread& spread) {
    const theory_plan plan = plan_theory(limits);
    survey_theory t;
    // After a stop the loop still visits the remaining parts, so that each gets its figures
    // marked.
    for (theory_part part : all_theory_parts) work_out(plan, part, t, stop, spread);
    return t;
}

// One pass serves all the points: `at` and `below` carry over from one to the next, which needs
// both the points and the law's values in ascending order. With chances 0.25, 0.5, 0.25 on 0, 1,
// 2, the points 1, 5 and 25 give 0, 50 and 75 give 1, and 95 and 99 give 2. The walk halts at the
// last value even if rounding leaves the sum short.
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

// On chances 0.25, 0.5, 0.25 of 0, 1, 2, the value 1 stands at 0.25 + 0.5 / 2 = 0.5, and 1.5,
// which no run takes, at 0.75. The clamp takes off rounding that would carry the sum past 1.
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

// Both ends count, so bins that share an edge would each include a value lying on it. With low
// above high the share is 0.
double law_share(const figure_law& law, double low, double high) {
    double share = 0;
    for (std::size_t i = 0; i < law.chance.size(); ++i) {
        double v = law.value_of(i);
        if (v >= low && v <= high) share += law.chance[i];
    }
    return share;
}

}  // namespace zetpa
