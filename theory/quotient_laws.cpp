// The laws of the averages, each a quotient of two counts of a run: the entry rate K / J,
// the average chain length S / C (the chain total over the chains begun) and the average
// dry spell (spins over jackpots). A law's values are the quotients as the survey forms
// them, in double precision (equal quotients of different counts are one value, for the
// division is correctly rounded); their chances come from the law of the two counts
// together (joint_law) or of the one that varies. Where the law of the counts would pass
// the theory's bound of memory (a few hundred MB), the law is left out as too costly.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

#include "theory/moments.h"
#include "theory/series_matrix.h"
#include "theory/theory_parts.h"
#include "theory/transforms.h"

namespace zetpa::theory_parts {
namespace {

// The most values of a joint law (its transform's roots, 16 MB of them, and its cells),
// and of one count's law: at these sizes a law takes some 0.1 s, and every survey that
// shows a summary at such limits works it out.
constexpr std::size_t most_cells = std::size_t{1} << 20;
constexpr std::size_t most_values = std::size_t{1} << 20;

law_or_gap too_costly() { return {std::nullopt, theory_gap::too_costly}; }

double quotient(std::int64_t a, std::int64_t b) {
    return static_cast<double>(a) / static_cast<double>(b);
}

/// A law built up quotient by quotient, over the runs that have the figure.
class quotient_tally {
public:
    void add(double value, double chance) {
        if (chance > 0) entries_.emplace_back(value, chance), runs_ += chance;
    }
    /// A cell of a joint law, left out below 1e-16: such cells add up to less than 1e-11
    /// at the limits that come here, and most of them are the transform's rounding (some
    /// 1e-17) around a true zero.
    void add_cell(double value, double chance) {
        if (chance >= 1e-16) add(value, chance);
    }
    law_or_gap law() && {
        if (runs_ <= 0) return {std::nullopt, theory_gap::no_method};
        std::sort(entries_.begin(), entries_.end());
        std::size_t distinct = 0;
        for (std::size_t i = 0; i < entries_.size(); ++i)
            distinct += i == 0 || entries_[i].first != entries_[i - 1].first;
        figure_law law;
        law.values.reserve(distinct);
        law.chance.reserve(distinct);
        for (const auto& [value, chance] : entries_) {
            if (!law.values.empty() && law.values.back() == value) {
                law.chance.back() += chance / runs_;
                continue;
            }
            law.values.push_back(value);
            law.chance.push_back(chance / runs_);
        }
        return {std::move(law)};
    }

private:
    // In chunks: a vector's growth would hold twice as many for a moment, and a survey
    // short of memory may have little room left for its theory.
    std::deque<std::pair<double, double>> entries_;
    double runs_ = 0;
};

/// A count's window of 12 standard deviations and the pads, within 0 .. most.
window narrow_window(const moments& m, std::int64_t most) {
    window w = spread_window(m.mean, std::sqrt(std::max(m.variance, 0.0)), 40, 12);
    return {std::max<std::int64_t>(w.low, 0), std::min(w.high, most)};
}

std::uint64_t steps(std::int64_t n) { return static_cast<std::uint64_t>(n); }

/// The cells of a joint law over two windows, in 64 bits: where size_t has 32 (the page's
/// WebAssembly), the product of two sizes of 2^16 would wrap to 0 and pass the bound.
std::uint64_t cells_of(window a, window b) {
    return std::uint64_t{covering(a.high - a.low + 1)} * covering(b.high - b.low + 1);
}

/// The jackpots' marks of every step of `mark`'s chain in its cut, over n spins: the law
/// of J (the cut) and the count together, J = 1 .. most - 1 added as count / J.
template <typename Mark>
bool add_over_spins(quotient_tally& t, std::int64_t n, std::int64_t most, Mark mark,
                    const theory_stop& stop, const theory_spread& spread) {
    const marked_chain c = counting_chain(false, mark);
    const window jw = narrow_window(
        count_moments(counting_chain(false, marks_jackpot), steps(n), settled_spins), n);
    const window kw = narrow_window(count_moments(c, steps(n), settled_spins), n);
    if (cells_of(jw, kw) > most_cells) return false;
    const std::int64_t last = std::min(jw.high, most - 1);
    joint_law(c, steps(n), jw, kw, stop, spread, [&](std::int64_t j, std::int64_t k, double p) {
        if (j >= 1 && j <= last) t.add_cell(quotient(k, j), p);
    });
    return true;
}

/// The chain total S (as the cut) and the chains begun C (as the count) of chain_total_chain:
/// every jackpot of a chain that finishes adds to S.
marked_chain chain_total_marks(bool in_jackpots) {
    marked_chain c = chain_total_chain(in_jackpots);
    for (step& s : c.steps) {
        s.cut = s.carried[1] + mean_chain_length * s.count > 0.5 ? 1 : 0;
        s.carried = carries_nothing;
    }
    return c;
}

/// The mean and variance of the chain total after n steps.
moments chain_total_moments(bool in_jackpots, std::uint64_t n) {
    marked_chain c = chain_total_marks(in_jackpots);
    for (step& s : c.steps) s.carried = fixed_value(s.cut), s.count = 0;
    const std::array<cplx, 3> e = evaluate(c, 0, n, 3);
    return {e[1].real(), std::max(2 * e[2].real() - e[1].real() * e[1].real(), 0.0)};
}

/// The law of the spins of w jackpots over `tw`, or none where it passes the bound.
std::optional<count_law> spins_of_jackpots_law(std::int64_t w, window tw, double variance,
                                               const theory_stop& stop) {
    if (static_cast<std::uint64_t>(tw.high - tw.low + 1) > most_values) return std::nullopt;
    return law_of_count(with_waits(counting_chain(true, marks_nothing)), steps(w), tw.low, tw.high,
                        variance, 1, stop);
}

window spins_window(std::int64_t w, const moments& t) {
    window tw = spread_window(t.mean, std::sqrt(t.variance), 45 / normal_chance, 12);
    tw.low = std::max(tw.low, w);
    return tw;
}

}  // namespace

law_or_gap entry_rate_of_jackpots(std::int64_t w, const theory_stop& stop) {
    const marked_chain c = counting_chain(true, marks_kakuhen);
    const moments m = count_moments(c, steps(w), settled_jackpots);
    const window kw = window_of(m, w);
    if (static_cast<std::uint64_t>(kw.high - kw.low + 1) > most_values) return too_costly();
    const count_law kl = law_of_count(c, steps(w), kw.low, kw.high, m.variance, 1, stop);
    quotient_tally t;
    for (std::size_t i = 0; i < kl.chance.size(); ++i)
        t.add(quotient(kl.first + static_cast<std::int64_t>(i), w), kl.chance[i]);
    return std::move(t).law();
}

law_or_gap entry_rate_of_spins(std::int64_t n, const theory_stop& stop,
                               const theory_spread& spread) {
    quotient_tally t;
    if (!add_over_spins(t, n, n + 1, marks_kakuhen, stop, spread)) return too_costly();
    return std::move(t).law();
}

law_or_gap entry_rate_of_both(std::int64_t n, std::int64_t w, const theory_stop& stop,
                              const theory_spread& spread) {
    quotient_tally t;
    if (!add_over_spins(t, n, w, marks_kakuhen, stop, spread)) return too_costly();
    // The runs that the jackpot limit ends: K over W, K's law over the runs whose W
    // jackpots take at most N spins.
    const moments s = spins_of_jackpots(w);
    window sw = spread_window(s.mean, std::sqrt(s.variance), 45 / normal_chance);
    sw.low = std::max(sw.low, w);
    if (n < sw.low) return std::move(t).law();
    const window kw = window_of(
        count_moments(counting_chain(true, marks_kakuhen), steps(w), settled_jackpots), w);
    const count_law kl = law_within_cut(with_waits(counting_chain(true, marks_kakuhen)), steps(w),
                                        sw, sw.low, std::min(n, sw.high), kw, 1, stop);
    for (std::size_t i = 0; i < kl.chance.size(); ++i)
        t.add(quotient(kl.first + static_cast<std::int64_t>(i), w), kl.chance[i]);
    return std::move(t).law();
}

law_or_gap average_chain_length_of(const run_length& run, const theory_stop& stop,
                                   const theory_spread& spread) {
    const std::uint64_t n = steps(run.length);
    const std::uint64_t settled = run.in_jackpots ? settled_jackpots : settled_spins;
    const window cw = narrow_window(
        count_moments(counting_chain(run.in_jackpots, marks_chain_start), n, settled), run.length);
    const window sw = narrow_window(chain_total_moments(run.in_jackpots, n), run.length);
    if (cells_of(sw, cw) > most_cells) return too_costly();
    quotient_tally t;
    joint_law(chain_total_marks(run.in_jackpots), n, sw, cw, stop, spread,
              [&](std::int64_t total, std::int64_t c, double p) {
                  if (c >= 1) t.add_cell(quotient(total, c), p);
              });
    return std::move(t).law();
}

law_or_gap average_dry_spell_of_jackpots(std::int64_t w, const theory_stop& stop) {
    const moments s = spins_of_jackpots(w);
    const window tw = spins_window(w, s);
    std::optional<count_law> tl = spins_of_jackpots_law(w, tw, s.variance, stop);
    if (!tl) return too_costly();
    quotient_tally t;
    for (std::size_t i = 0; i < tl->chance.size(); ++i)
        t.add(quotient(tl->first + static_cast<std::int64_t>(i), w), tl->chance[i]);
    return std::move(t).law();
}

law_or_gap average_dry_spell_of_both(std::int64_t n, std::int64_t w, const theory_stop& stop) {
    quotient_tally t;
    // The runs that the spin limit ends: N over J, for J = 1 .. W - 1.
    const marked_chain jackpot = counting_chain(false, marks_jackpot);
    const moments jm = count_moments(jackpot, steps(n), settled_spins);
    const window jw = window_of(jm, n);
    const count_law jl = law_of_count(jackpot, steps(n), jw.low, jw.high, jm.variance, 1, stop);
    for (std::size_t i = 0; i < jl.chance.size(); ++i) {
        const std::int64_t j = jl.first + static_cast<std::int64_t>(i);
        if (j >= 1 && j < w) t.add(quotient(n, j), jl.chance[i]);
    }
    // The runs that the jackpot limit ends: their spins T over W, for T up to N.
    const moments s = spins_of_jackpots(w);
    const window tw = spins_window(w, s);
    if (n >= tw.low) {
        std::optional<count_law> tl = spins_of_jackpots_law(w, tw, s.variance, stop);
        if (!tl) return too_costly();
        for (std::size_t i = 0; i < tl->chance.size(); ++i) {
            const std::int64_t spins = tl->first + static_cast<std::int64_t>(i);
            if (spins <= n) t.add(quotient(spins, w), tl->chance[i]);
        }
    }
    return std::move(t).law();
}

}  // namespace zetpa::theory_parts
