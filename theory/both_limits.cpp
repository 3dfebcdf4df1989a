// The counts' figures of runs that either limit may end.
//
// A run stops after the spin that makes the N-th spin or the W-th jackpot, so its count
// is the count after N spins where those spins made fewer than W jackpots, and the count
// after W jackpots where their waits add up to at most N spins (a W-th jackpot on the
// N-th spin counts). Each part is the law of the count over the runs whose cut (the
// jackpots after N spins, or the spins of W jackpots) lies in a range (law_within_cut,
// transforms.h), or for short runs to few jackpots the same law spin by spin.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "theory/moments.h"
#include "theory/series_matrix.h"
#include "theory/theory_parts.h"

namespace zetpa::theory_parts {
namespace {

/// Sums over the runs that one limit ends, for the mean and variance of the two averages
/// about their centres (1/3 for the entry rate, the long-run spins per jackpot for the
/// average dry spell).
struct average_sums {
    double runs = 0, rate1 = 0, rate2 = 0, dry1 = 0, dry2 = 0;
};

/// The law of the jackpots of N spins, with `terms` terms of Y = K - J/3 carried.
count_law jackpots_of_spins(std::int64_t spins, int terms, const theory_stop& stop) {
    const auto n = static_cast<std::uint64_t>(spins);
    marked_chain jackpot = base_chain(false, marks_jackpot, [](const jackpot_kind& k) {
        return fixed_value(k.kakuhen ? 2.0 / 3 : -1.0 / 3);
    });
    moments jm = count_moments(jackpot, n, settled_spins);
    window jw = window_of(jm, spins);
    return law_of_count(jackpot, n, jw.low, jw.high, jm.variance, terms, stop);
}

/// The jackpots of runs to both limits: those of N spins, capped at W.
figure_law capped_jackpots(const count_law& by_spins, std::int64_t jackpots) {
    const figure_law j = as_law(by_spins);
    figure_law law;
    law.first = std::min<std::int64_t>(j.first, jackpots);
    law.chance.assign(static_cast<std::size_t>(jackpots - law.first + 1), 0);
    for (std::size_t i = 0; i < j.chance.size(); ++i) {
        std::int64_t v = std::min<std::int64_t>(j.first + static_cast<std::int64_t>(i), jackpots);
        law.chance[static_cast<std::size_t>(v - law.first)] += j.chance[i];
    }
    return law;
}

/// The runs that the spin limit ends: those with fewer jackpots than the jackpot limit
/// after all the spins (`jl`, the jackpots of N spins with Y = K - J/3 carried).
void add_runs_ended_by_spins(std::int64_t spins, std::int64_t jackpots, const count_law& jl,
                             average_sums& s) {
    for (std::size_t i = 0; i < jl.chance.size(); ++i) {
        std::int64_t j = jl.first + static_cast<std::int64_t>(i);
        if (j <= 0 || j >= jackpots) continue;
        double dj = static_cast<double>(j);
        double d = static_cast<double>(spins) / dj - odds::mean_spins_per_jackpot;
        s.runs += jl.chance[i];
        s.rate1 += jl.y1[i] / dj;
        s.rate2 += 2 * jl.y2[i] / (dj * dj);
        s.dry1 += d * jl.chance[i];
        s.dry2 += d * d * jl.chance[i];
    }
}

/// The runs that the jackpot limit ends: their spins S, the jackpots' waits added up, at
/// most the spin limit. Steps are jackpots, each with its wait.
void add_runs_ended_by_jackpots(std::int64_t spins, std::int64_t jackpots, average_sums& s,
                                const theory_stop& stop) {
    auto waits = [&](bool carry_spins) {
        marked_chain c = with_waits(base_chain(true, marks_nothing, [](const jackpot_kind& k) {
            return fixed_value(k.kakuhen ? 2.0 / 3 : -1.0 / 3);
        }));
        return carry_spins ? carrying_waits(std::move(c)) : c;
    };
    const moments t = spins_of_jackpots(jackpots);
    window tw = spread_window(t.mean, std::sqrt(t.variance));
    tw.low = std::max(tw.low, jackpots);
    if (spins < tw.low) return;
    const double w = static_cast<double>(jackpots);
    const auto wn = static_cast<std::uint64_t>(jackpots);
    const std::int64_t cut = std::min(spins, tw.high);
    std::array<double, 3> r =
        sum_up_to(waits(false), wn, tw.low, tw.high, cut, t.variance, 3, stop);
    std::array<double, 3> d = sum_up_to(waits(true), wn, tw.low, tw.high, cut, t.variance, 3, stop);
    s.runs += r[0];
    s.rate1 += r[1] / w;
    s.rate2 += 2 * r[2] / (w * w);
    s.dry1 += d[1] / w;
    s.dry2 += 2 * d[2] / (w * w);
}

/// The average dry spell and the entry rate of runs that either limit may end.
void add_averages(std::int64_t spins, std::int64_t jackpots, const count_law& jl,
                  survey_theory& out, const theory_stop& stop) {
    average_sums s;
    add_runs_ended_by_spins(spins, jackpots, jl, s);
    add_runs_ended_by_jackpots(spins, jackpots, s, stop);
    if (s.runs <= 0) return;
    figure_theory& rate = out[figure::entry_rate];
    figure_theory& dry = out[figure::average_dry_spell];
    const double r1 = s.rate1 / s.runs, d1 = s.dry1 / s.runs;
    rate.mean = kakuhen_share + r1;
    rate.deviation = std::sqrt(std::max(s.rate2 / s.runs - r1 * r1, 0.0));
    dry.mean = odds::mean_spins_per_jackpot + d1;
    dry.deviation = std::sqrt(std::max(s.dry2 / s.runs - d1 * d1, 0.0));
}

// Up to this much work (spins times jackpot limit times values of the count) the laws of
// both limits are worked out spin by spin.
constexpr double spin_by_spin_work = 2e7;

/// The same law as law_within_cut's for short runs, spin by spin: the chance of each
/// state, jackpots made (below w, or w, where the run has stopped) and count, with Y's
/// terms carried as truncated series. Sums of positive terms but for Y's, so every chance
/// has a relative error of at most n roundings (2e-12 at the 10^4 spins this is used for
/// at most). The count's window must begin at 0.
count_law stopped_spin_by_spin(const marked_chain& c, std::uint64_t n, std::int64_t w, window count,
                               int terms, const theory_stop& stop) {
    const auto values = static_cast<std::size_t>(count.high + 1);
    const auto states = static_cast<std::size_t>(c.states);
    const auto caps = static_cast<std::size_t>(w + 1);
    auto at = [&](std::size_t j, std::size_t s, std::size_t x) {
        return ((j * states + s) * values + x) * 3;
    };
    std::vector<double> v(caps * states * values * 3, 0), next(v.size());
    for (std::size_t s = 0; s < states; ++s) v[at(0, s, 0)] = c.start[s];
    for (std::uint64_t t = 0; t < n; ++t) {
        stop_point(stop);
        std::fill(next.begin(), next.end(), 0.0);
        // A run that has made w jackpots has stopped: it stays as it is.
        std::copy(v.begin() + static_cast<std::ptrdiff_t>(at(caps - 1, 0, 0)), v.end(),
                  next.begin() + static_cast<std::ptrdiff_t>(at(caps - 1, 0, 0)));
        for (std::size_t j = 0; j + 1 < caps; ++j)
            for (const step& st : c.steps) {
                const std::size_t j2 = j + static_cast<std::size_t>(st.cut);
                const double y = st.carried[1], yy = st.carried[2];
                for (std::size_t x = 0; x < values; ++x) {
                    const std::size_t from = at(j, static_cast<std::size_t>(st.from), x);
                    if (v[from] == 0 && v[from + 1] == 0 && v[from + 2] == 0) continue;
                    const std::size_t x2 = x + static_cast<std::size_t>(st.count);
                    if (x2 >= values) continue;  // beyond the window: below its tail
                    const std::size_t to = at(j2, static_cast<std::size_t>(st.to), x2);
                    next[to] += st.chance * v[from];
                    next[to + 1] += st.chance * (v[from + 1] + y * v[from]);
                    next[to + 2] += st.chance * (v[from + 2] + y * v[from + 1] + yy * v[from]);
                }
            }
        std::swap(v, next);
    }
    count_law out;
    out.first = 0;
    out.chance.assign(values, 0);
    if (terms == 3) out.y1.assign(values, 0), out.y2.assign(values, 0);
    for (std::size_t j = 0; j < caps; ++j)
        for (std::size_t s = 0; s < states; ++s)
            for (std::size_t x = 0; x < values; ++x) {
                const std::size_t i = at(j, s, x);
                out.chance[x] += c.finish[s] * v[i];
                if (terms == 3)
                    out.y1[x] += c.finish[s] * v[i + 1], out.y2[x] += c.finish[s] * v[i + 2];
            }
    return out;
}

/// Where the cuts of runs to both limits lie, and the law of a count over them.
class both_limits {
public:
    both_limits(std::int64_t spins, std::int64_t jackpots, bool spin_by_spin)
        : spins_(spins), jackpots_(jackpots), spin_by_spin_(spin_by_spin) {
        // The jackpots of N spins.
        jw_ = window_of(count_moments(counting_chain(false, marks_jackpot), n(), settled_spins),
                        spins);
        // The spins of W jackpots; above, wider than window_of: a few waits have the
        // geometric tail of a normal wait, below e^-45 past 45 / p of them.
        const moments t = spins_of_jackpots(jackpots);
        sw_ = spread_window(t.mean, std::sqrt(t.variance), 45 / normal_chance);
        sw_.low = std::max(sw_.low, jackpots);
    }

    /// A count's values lie within its windows after N spins and after W jackpots.
    template <typename Mark>
    window count_window(Mark mark) const {
        window a =
            window_of(count_moments(counting_chain(false, mark), n(), settled_spins), spins_);
        window b =
            window_of(count_moments(counting_chain(true, mark), w(), settled_jackpots), jackpots_);
        // No count is above the jackpots, and a run makes at most W of them.
        return window{std::min(a.low, b.low), std::min(std::max(a.high, b.high), jackpots_)};
    }

    /// The law of a count over both parts; `by_spins` and `by_jackpots` are its chains
    /// over spins and over jackpots.
    count_law law(const marked_chain& by_spins, const marked_chain& by_jackpots, window count,
                  int terms, const theory_stop& stop) const {
        // Short runs to few jackpots, whose transforms fall off slowly, spin by spin.
        if (spin_by_spin_ && count.low == 0 &&
            static_cast<double>(spins_) * static_cast<double>(jackpots_ + 1) *
                    static_cast<double>(count.high + 1) <=
                spin_by_spin_work)
            return stopped_spin_by_spin(by_spins, n(), jackpots_, count, terms, stop);
        count_law total;
        total.first = count.low;
        auto size = static_cast<std::size_t>(count.high - count.low + 1);
        total.chance.assign(size, 0);
        total.y1.assign(size, 0);
        total.y2.assign(size, 0);
        auto add = [&](const count_law& part) {
            for (std::size_t i = 0; i < size; ++i) {
                total.chance[i] += part.chance[i];
                if (terms == 3) total.y1[i] += part.y1[i], total.y2[i] += part.y2[i];
            }
        };
        if (jw_.low <= jackpots_ - 1)
            add(law_within_cut(by_spins, n(), jw_, jw_.low, std::min(jackpots_ - 1, jw_.high),
                               count, terms, stop));
        if (spins_ >= sw_.low)
            add(law_within_cut(with_waits(by_jackpots), w(), sw_, sw_.low,
                               std::min(spins_, sw_.high), count, terms, stop));
        return total;
    }

private:
    std::uint64_t n() const { return static_cast<std::uint64_t>(spins_); }
    std::uint64_t w() const { return static_cast<std::uint64_t>(jackpots_); }
    std::int64_t spins_, jackpots_;
    bool spin_by_spin_;
    window jw_{}, sw_{};
};

}  // namespace

void jackpots_to_both_limits(std::int64_t spins, std::int64_t jackpots, survey_theory& out,
                             const theory_stop& stop, const theory_spread& spread) {
    const count_law jl = jackpots_of_spins(spins, 3, stop);
    out[figure::jackpots].law = capped_jackpots(jl, jackpots);
    fill_moments(out[figure::jackpots]);
    add_averages(spins, jackpots, jl, out, stop);
    set_law(out[figure::entry_rate], entry_rate_of_both(spins, jackpots, stop, spread));
    set_law(out[figure::average_dry_spell], average_dry_spell_of_both(spins, jackpots, stop));
}

void entries_to_both_limits(std::int64_t spins, std::int64_t jackpots, survey_theory& out,
                            const theory_stop& stop, bool spin_by_spin) {
    const both_limits both(spins, jackpots, spin_by_spin);
    figure_theory& entries = out[figure::kakuhen_entries];
    entries.law =
        as_law(both.law(counting_chain(false, marks_kakuhen), counting_chain(true, marks_kakuhen),
                        both.count_window(marks_kakuhen), 1, stop));
    fill_moments(entries);
}

void chains_to_both_limits(std::int64_t spins, std::int64_t jackpots, survey_theory& out,
                           const theory_stop& stop, bool spin_by_spin) {
    const both_limits both(spins, jackpots, spin_by_spin);
    count_law cl = both.law(chain_total_chain(false), chain_total_chain(true),
                            both.count_window(marks_chain_start), 3, stop);
    out[figure::chains].law = as_law(cl);
    fill_moments(out[figure::chains]);
    ratio_theory(cl, mean_chain_length, out[figure::average_chain_length]);
}

}  // namespace zetpa::theory_parts
