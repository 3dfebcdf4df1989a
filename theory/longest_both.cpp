// The laws of the longest figures of runs to both limits: which method serves at the
// limits, and where none does within the theory's bounds of time, the gap.
//
// Short runs go spin by spin (longest_stopped.cpp), at a cost of N W per value of the
// dry spell, or N W (2y + 3) per chain length; long runs by the renewal roots summed
// over the cuts (longest_cut.cpp), from the lengths where the renewal roots of runs to
// one limit hold to some 1e-12: 12000 spins for the dry spells, 4000 for the chains.
// Between the two, neither: the laws are left out.
//
// Both laws end where the longest figure of the spin limit alone, or of the jackpot
// limit alone, is within its value but for 1e-18: a stopped run is the start of both of
// those runs, so its longest figure is at most theirs. The sums over the cuts could not
// tell 1 - P from their own rounding (some 1e-16) there.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "theory/longest.h"
#include "theory/theory_parts.h"

namespace zetpa::theory_parts {
namespace {

// The most work (spins times jackpot limit times values of x, or times the states summed
// over the chain lengths) given to the exact recursions: about a second.
constexpr double stopped_work = 3e8;

/// The states summed over the chain lengths of a law: 2y + 3 for every y up to where the
/// law ends, at the jackpot limit (no chain is longer) or some 110 (longer chains are
/// below 1e-18 in all at any length that comes here).
double chain_states(std::int64_t jackpots) {
    const double most = static_cast<double>(std::min<std::int64_t>(jackpots, 110)) + 2;
    return most * most;
}

// From these lengths the sums over the cuts serve.
constexpr std::int64_t cut_dry_spell_spins = 12000;
constexpr std::int64_t cut_chain_spins = 4000;

law_or_gap gap(theory_gap g) { return {std::nullopt, g}; }

/// The first x at which P(longest dry spell > x) is negligible for the spin limit alone
/// or the jackpot limit alone.
std::int64_t dry_spell_law_end(std::int64_t n, std::int64_t w) {
    std::int64_t x = 1;
    while (x < n && 1 - dry_spells_within_by_root(n, x) >= negligible &&
           1 - dry_spells_within_waits(w, x) >= negligible)
        ++x;
    return x;
}

figure_law dry_spells_by_cut(std::int64_t n, std::int64_t w, const theory_stop& stop) {
    cut_sums c = cut_sums_of(n, w);
    const std::int64_t end = dry_spell_law_end(n, w);
    // Every run makes at least `surely` jackpots but for a chance far below 1e-18, so
    // P(X <= x) is at most that of its first `surely` waits.
    const std::int64_t surely = std::min(w, c.by_spins.first());
    std::vector<double> cumulative{std::pow(r0, static_cast<double>(n))};  // no jackpot
    for (std::int64_t x = 1; x < end; ++x) {
        stop_point(stop);
        bool out_of_reach = surely > 0 && dry_spells_within_waits(surely, x) < negligible;
        cumulative.push_back(out_of_reach ? 0 : dry_spells_within_cut(n, w, x, c, stop));
    }
    cumulative.push_back(1);
    return law_from_cumulative(cumulative);
}

figure_law dry_spells_stopped(std::int64_t n, std::int64_t w, const theory_stop& stop) {
    std::vector<double> cumulative{std::pow(r0, static_cast<double>(n))};
    for (std::int64_t x = 1;; ++x) {
        stop_point(stop);
        const double c = dry_spells_within_stopped(n, w, x);
        cumulative.push_back(c);
        if (1 - c < negligible || x >= n) break;
    }
    return law_from_cumulative(cumulative);
}

/// The first y at which P(longest chain > y) is negligible for either limit alone.
int chain_law_end(std::int64_t n, std::int64_t w, const chain_lengths& law) {
    int y = 0;
    auto within_jackpots = [&](int k) {
        return w < 200 ? chains_within_by_recursion(w, k, true)
                       : chains_within_renewal(w, k, true, law);
    };
    while (y < 1000 && 1 - chains_within_renewal(n, y, false, law) >= negligible &&
           1 - within_jackpots(y) >= negligible)
        ++y;
    return y;
}

figure_law chains_by_cut(std::int64_t n, std::int64_t w, const theory_stop& stop) {
    const chain_lengths law = chain_length_law(1000);
    cut_sums c = cut_sums_of(n, w);
    const int end = chain_law_end(n, w, law);
    std::vector<double> cumulative;
    for (int y = 0; y < end; ++y) {
        stop_point(stop);
        // No chain is shorter than 3.
        cumulative.push_back(y == 1 || y == 2 ? cumulative.back()
                                              : chains_within_cut(n, w, y, law, c, stop));
    }
    cumulative.push_back(1);
    return law_from_cumulative(cumulative);
}

figure_law chains_stopped(std::int64_t n, std::int64_t w, const theory_stop& stop) {
    std::vector<double> cumulative;
    for (int y = 0; y < 1000; ++y) {
        stop_point(stop);
        const double c = y == 1 || y == 2 ? cumulative.back() : chains_within_stopped(n, w, y);
        cumulative.push_back(c);
        if (1 - c < negligible) break;
    }
    return law_from_cumulative(cumulative);
}

}  // namespace

law_or_gap longest_dry_spell_to_both_limits(std::int64_t spins, std::int64_t jackpots,
                                            const theory_stop& stop) {
    const double n = static_cast<double>(spins), w = static_cast<double>(jackpots + 1);
    try {
        if (n * n * w <= stopped_work) return {dry_spells_stopped(spins, jackpots, stop)};
        if (spins >= cut_dry_spell_spins) return {dry_spells_by_cut(spins, jackpots, stop)};
    } catch (const no_root&) {
        return gap(theory_gap::no_method);
    }
    return gap(theory_gap::too_costly);
}

law_or_gap longest_chain_to_both_limits(std::int64_t spins, std::int64_t jackpots,
                                        const theory_stop& stop) {
    const double n = static_cast<double>(spins), w = static_cast<double>(jackpots + 1);
    try {
        if (n * w * chain_states(jackpots) <= stopped_work)
            return {chains_stopped(spins, jackpots, stop)};
        if (spins >= cut_chain_spins) return {chains_by_cut(spins, jackpots, stop)};
    } catch (const no_root&) {
        return gap(theory_gap::no_method);
    }
    return gap(theory_gap::too_costly);
}

}  // namespace zetpa::theory_parts
