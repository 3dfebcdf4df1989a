// The counts' figures (jackpots, average dry spell, kakuhen entries, entry rate, chains,
// average chain length) of runs that one limit ends: a fixed number of spins, or of
// jackpots. The means and deviations of the counts themselves come not from the law but
// from exact moment sums (count_moments), with a relative error near 1e-13.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "theory/moments.h"
#include "theory/series_matrix.h"
#include "theory/theory_parts.h"

namespace zetpa::theory_parts {
namespace {

std::uint64_t settled_for(const run_length& run) {
    return run.in_jackpots ? settled_jackpots : settled_spins;
}

/// The figures of the jackpots over a jackpot limit: the jackpots a point, the entry
/// rate and the average dry spell from the classes and the waits alone.
void add_jackpot_limit_figures(const run_length& run, survey_theory& out, const theory_stop& stop) {
    const auto n = static_cast<std::uint64_t>(run.length);
    figure_theory& jackpots = out[figure::jackpots];
    figure_law constant;
    constant.first = run.length;
    constant.chance = {1};
    jackpots.mean = static_cast<double>(run.length);
    jackpots.deviation = 0;
    jackpots.law = constant;
    // K is Binomial(W, 1/3): K/W has mean 1/3 and variance 2/9/W.
    figure_theory& rate = out[figure::entry_rate];
    rate.mean = kakuhen_share;
    rate.deviation = std::sqrt(kakuhen_share * (1 - kakuhen_share) / static_cast<double>(n));
    // The spins: each jackpot's dry spell, geometric in its state's odds, carried
    // about the long-run mean so that the variance is not a small difference.
    const double mean_spins = odds::mean_spins_per_jackpot;
    marked_chain spins = base_chain(true, marks_nothing, [&](const jackpot_kind& k) {
        double p = jackpot_chance(k.from), m = 1 / p, var = (1 - p) / (p * p);
        return series{1, m - mean_spins, (var + (m - mean_spins) * (m - mean_spins)) / 2};
    });
    std::array<cplx, 3> e = evaluate(spins, 0, n, 3);
    double shift = e[1].real(), square = 2 * e[2].real();
    figure_theory& dry = out[figure::average_dry_spell];
    dry.mean = mean_spins + shift / static_cast<double>(n);
    dry.deviation = std::sqrt(std::max(square - shift * shift, 0.0)) / static_cast<double>(n);
    set_law(rate, entry_rate_of_jackpots(run.length, stop));
    set_law(dry, average_dry_spell_of_jackpots(run.length, stop));
}

/// The average dry spell of N spins, N / J over the runs with a jackpot, from J's law.
void add_average_dry_spell(std::int64_t spins, const count_law& jl, figure_theory& dry) {
    double none = chance_of(jl, 0), runs = 1 - none;
    if (runs <= 0) return;
    figure_law law;
    double mean = 0;
    for (std::size_t i = jl.chance.size(); i-- > 0;) {
        std::int64_t j = jl.first + static_cast<std::int64_t>(i);
        if (j <= 0) continue;
        double v = static_cast<double>(spins) / static_cast<double>(j);
        law.values.push_back(v);
        law.chance.push_back(jl.chance[i] / runs);
        mean += v * jl.chance[i] / runs;
    }
    double var = 0;
    for (std::size_t i = 0; i < law.values.size(); ++i)
        var += (law.values[i] - mean) * (law.values[i] - mean) * law.chance[i];
    dry.mean = mean;
    dry.deviation = std::sqrt(var);
    dry.law = std::move(law);
}

/// The figures of the jackpots over a spin limit: their law, with Y = K - J/3 carried for
/// the entry rate K/J = 1/3 + Y/J, and the average dry spell.
void add_spin_limit_figures(const run_length& run, survey_theory& out, const theory_stop& stop,
                            const theory_spread& spread) {
    const auto n = static_cast<std::uint64_t>(run.length);
    marked_chain jackpot = base_chain(false, marks_jackpot, [](const jackpot_kind& k) {
        return fixed_value(k.kakuhen ? 2.0 / 3 : -1.0 / 3);
    });
    moments jm = count_moments(jackpot, n, settled_for(run));
    window jw = window_of(jm, run.length);
    count_law jl = law_of_count(jackpot, n, jw.low, jw.high, jm.variance, 3, stop);
    set_count(out[figure::jackpots], jm, as_law(jl));
    ratio_theory(jl, kakuhen_share, out[figure::entry_rate]);
    add_average_dry_spell(run.length, jl, out[figure::average_dry_spell]);
    set_law(out[figure::entry_rate], entry_rate_of_spins(run.length, stop, spread));
}

}  // namespace

void jackpot_figures(const run_length& run, survey_theory& out, const theory_stop& stop,
                     const theory_spread& spread) {
    if (run.in_jackpots)
        add_jackpot_limit_figures(run, out, stop);
    else
        add_spin_limit_figures(run, out, stop, spread);
}

/// Kakuhen entries: their own count, with nothing carried.
void entry_figures(const run_length& run, survey_theory& out, const theory_stop& stop) {
    const auto n = static_cast<std::uint64_t>(run.length);
    marked_chain kakuhen = counting_chain(run.in_jackpots, marks_kakuhen);
    moments km = count_moments(kakuhen, n, settled_for(run));
    window kw = window_of(km, run.length);
    set_count(out[figure::kakuhen_entries], km,
              as_law(law_of_count(kakuhen, n, kw.low, kw.high, km.variance, 1, stop)));
}

/// Chains begun, and the average chain length from the chain total carried beside them.
void chain_figures(const run_length& run, survey_theory& out, const theory_stop& stop,
                   const theory_spread& spread) {
    const auto n = static_cast<std::uint64_t>(run.length);
    marked_chain chain_starts = counting_chain(run.in_jackpots, marks_chain_start);
    moments cm = count_moments(chain_starts, n, settled_for(run));
    window cw = window_of(cm, run.length);
    count_law cl =
        law_of_count(chain_total_chain(run.in_jackpots), n, cw.low, cw.high, cm.variance, 3, stop);
    set_count(out[figure::chains], cm, as_law(cl));
    ratio_theory(cl, mean_chain_length, out[figure::average_chain_length]);
    set_law(out[figure::average_chain_length], average_chain_length_of(run, stop, spread));
}

}  // namespace zetpa::theory_parts
