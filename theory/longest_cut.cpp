// The longest figures of long runs to both limits. A run stops at the N-th spin or the
// W-th jackpot, whichever comes first, so P(every dry spell, or finished chain, within
// x) is the sum of two parts:
//   - the runs that the spin limit ends: their jackpots J after N spins below W. The
//     renewal root of the one-limit method (longest.cpp) with every jackpot marked by u
//     gives E[u^J; within x] = rho(u) z0(u)^-(N+1); at u on the roots of unity that
//     cover J, summed against the range J = 0 .. W - 1 as law_within_cut sums a cut, it
//     gives the part. z0(u) is followed from u = 1 (the one-limit root) root by root by
//     Newton's method in the complex plane.
//   - the runs that the jackpot limit ends: the spins T of their W jackpots at most N.
//     With the spins of each wait marked by z, E[z^T; within x] over W jackpots is, for
//     the dry spells, a power of a 3 by 3 matrix of rank 2 in closed form (each wait's
//     generating function cut at x); for the chains the renewal root over jackpots, or
//     under 100 jackpots the chain of 2y + 3 states step by step. Summed against the
//     range T = W .. N the same way.
// Error bounds: those of the renewal roots (longest.cpp) at the spin limit, whose other
// singularities stay where they are for |u| = 1, so the part is off by at most the
// one-limit method's error times the range sum's mean size, below 1e-12 from 12000 spins
// for the dry spells and from 6000 for the chains (the tests hold them to the exact
// recursions there); the closed form's are roundings.

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <vector>

#include "theory/longest.h"
#include "theory/moments.h"
#include "theory/theory_parts.h"
#include "theory/transforms.h"

namespace zetpa::theory_parts {
namespace {

/// log(1 + d), accurate for small d.
cplx log1p_of(cplx d) {
    const double re = d.real(), im = d.imag();
    return {0.5 * std::log1p(2 * re + re * re + im * im), std::atan2(im, 1 + re)};
}

/// a / b, without the care for infinities and for quotients near the ends of the range
/// of doubles that the library's complex division takes: none of them come up here.
cplx over(cplx a, cplx b) { return a * std::conj(b) / std::norm(b); }

/// e^z - 1, accurate for small z.
cplx expm1_of(cplx z) {
    const double half = std::sin(z.imag() / 2);
    const double e = std::exp(z.real());
    return {std::expm1(z.real()) - 2 * e * half * half, e * std::sin(z.imag())};
}

/// e^(i theta) - 1.
cplx unit_less_one(double theta) { return expm1_of({0, theta}); }

/// Newton's method from `guess`, `step` giving f(d) / f'(d), to full precision.
template <typename Step>
cplx newton(cplx guess, Step step) {
    cplx d = guess;
    for (int i = 0; i < 60; ++i) {
        const cplx move = step(d);
        d -= move;
        if (!std::isfinite(d.real()) || !std::isfinite(d.imag())) throw no_root{};
        // Converged, or (near a pole, where f is a small difference) as near as its
        // rounding lets it come after some steps more.
        const double moved = std::norm(move), size = std::norm(d);
        if (moved <= 1.6e-31 * size || (i >= 8 && moved <= 1e-24 * size)) return d;
    }
    throw no_root{};
}

// ---- the dry spells ------------------------------------------------------------------

/// a_s = 1 - F_s(1 + delta) and its slope in delta, as dry_part but in the complex plane;
/// `log_z` is log(1 + delta), `log_rx` x log r_s.
struct complex_dry_part {
    cplx a, da;
    complex_dry_part(double p, double r, double dx, double log_rx, cplx delta, cplx log_z) {
        cplx e = p * std::exp((dx + 1) * log_z + log_rx);
        cplx num = e - delta, den = p - r * delta;
        cplx dnum = over(e * (dx + 1), 1.0 + delta) - 1.0;
        a = over(num, den);
        da = over(dnum * den + num * r, den * den);
    }
};

/// E[u^J; every dry spell within x] over n spins, u = e^(i theta), root after root.
class spin_ended_dry_spells {
public:
    spin_ended_dry_spells(std::int64_t n, std::int64_t x, double root)
        : n_(n),
          dx_(static_cast<double>(x)),
          log_r0x_(dx_ * std::log(r0)),
          log_rkx_(dx_ * std::log(rk)),
          delta_(root),
          before_(root) {}

    cplx operator()(double theta) {
        const cplx e = unit_less_one(theta), u = 1.0 + e;
        // With every jackpot marked by u, a_s becomes 1 - u F_s = a_s - e (1 - a_s).
        auto parts = [&](cplx d) {
            const cplx log_z = log1p_of(d);
            complex_dry_part n0(p0, r0, dx_, log_r0x_, d, log_z);
            complex_dry_part nk(pk, rk, dx_, log_rkx_, d, log_z);
            n0.a -= e * (1.0 - n0.a), nk.a -= e * (1.0 - nk.a);
            n0.da *= u, nk.da *= u;
            return std::pair{n0, nk};
        };
        auto det = [](const complex_dry_part& n0, const complex_dry_part& nk) {
            return 4.0 / 9 * n0.a + 5.0 / 9 * nk.a - 2.0 / 9 * nk.a * (nk.a - n0.a);
        };
        auto slope = [](const complex_dry_part& n0, const complex_dry_part& nk) {
            return 4.0 / 9 * n0.da + 5.0 / 9 * nk.da -
                   2.0 / 9 * (nk.da * (nk.a - n0.a) + nk.a * (nk.da - n0.da));
        };
        // From the line through the two roots before.
        const cplx guess = 2.0 * delta_ - before_;
        before_ = delta_;
        delta_ = newton(guess, [&](cplx d) {
            auto [n0, nk] = parts(d);
            return over(det(n0, nk), slope(n0, nk));
        });
        auto [n0, nk] = parts(delta_);
        const cplx f0 = 1.0 - n0.a, fk = 1.0 - nk.a;
        const cplx g0 = over(1.0, p0 - r0 * delta_), gk = over(1.0, pk - rk * delta_);
        const cplx numerator =
            (1.0 - fk / 3.0 - 2.0 * fk * fk / 9.0) * g0 + (2.0 * f0 * fk / 9.0 + f0 / 3.0) * gk;
        const cplx rho = -over(numerator, slope(n0, nk));
        return rho * std::exp(-static_cast<double>(n_ + 1) * log1p_of(delta_));
    }

private:
    std::int64_t n_;
    double dx_, log_r0x_, log_rkx_;
    cplx delta_, before_;
};

/// E[z^T; every one of w waits within x], z = e^(i theta): e0 (D T)^w 1 with D the waits'
/// generating functions cut at x, D = diag(f0, fk, fk); D T has rank 2, its eigenvalues
/// the roots of l^2 - (2 f0 + fk) l / 3 + 2 fk (f0 - fk) / 9, as dry_spells_within_jackpots
/// has them at z = 1.
cplx jackpot_ended_dry_spells(std::int64_t w, std::int64_t x, double theta) {
    const cplx zm1 = unit_less_one(theta), z = 1.0 + zm1;
    const double dx = static_cast<double>(x);
    auto cut_wait = [&](double p, double r) {  // f and a = 1 - f, with no cancellation
        const cplx power = std::exp(dx * cplx{std::log(r), theta});  // (r z)^x
        const cplx den = p - r * zm1;                                // 1 - r z
        return std::pair{over(p * z * (1.0 - power), den), over(p * z * power - zm1, den)};
    };
    auto [f0, a0] = cut_wait(p0, r0);
    auto [fk, ak] = cut_wait(pk, rk);
    const cplx c = 4.0 / 9 * a0 + 5.0 / 9 * ak - 2.0 / 9 * ak * (ak - a0);
    const cplx b = 1.0 + 2.0 / 3 * a0 + 1.0 / 3 * ak;
    cplx root = std::sqrt(b * b - 4.0 * c);
    if ((std::conj(b) * root).real() < 0) root = -root;  // b + root without cancellation
    const cplx kappa = over(2.0 * c, b + root);
    const cplx l1 = 1.0 - kappa, l2 = over(2.0 / 9 * fk * (f0 - fk), l1);
    const cplx u1 = f0, u2 = f0 * (two_thirds * f0 + third * fk);
    if (w == 1) return u1;
    const cplx alpha = over(u2 - l2 * u1, l1 * (l1 - l2));
    const cplx beta_l2 = over(l1 * u1 - u2, l1 - l2);
    const cplx second = l2 == cplx{} ? cplx{} : std::exp(static_cast<double>(w - 1) * std::log(l2));
    return alpha * std::exp(static_cast<double>(w) * log1p_of(-kappa)) + beta_l2 * second;
}

// ---- the chains ----------------------------------------------------------------------

/// The renewal of chain_renewal with every step's factor marked: over spins, each jackpot
/// by u; over jackpots, each by the generating function g_s(z) of its wait's spins.
/// g = 1 + excess, with g's slope in delta.
class marked_chain_renewal {
public:
    marked_chain_renewal(int y, bool in_jackpots, const chain_lengths& law, double root)
        : y_(y),
          in_jackpots_(in_jackpots),
          law_(law),
          delta_(root),
          tail_(law.beyond[static_cast<std::size_t>(std::max(y, 2))]) {}

    /// E[mark^X; every finished chain within y] over n steps, at the mark of theta.
    cplx value(std::int64_t n, double theta) {
        mark(theta);
        // From the line through the two roots before.
        const cplx guess = 2.0 * delta_ - before_;
        before_ = delta_;
        delta_ = newton(guess, [&](cplx d) { return -over(f(d), phi_slope(d)); });
        const cplx d = delta_;
        const cplx g0 = 1.0 + excess(0, d), gk = 1.0 + excess(1, d);
        const cplx trailing0 = in_jackpots_ ? 1.0 : over(1.0, p0 - r0 * d);
        const cplx trailingk = in_jackpots_ ? 1.0 : over(1.0, pk - rk * d);
        const cplx det = (1.0 - gk / 3.0) - 2.0 * gk * gk / 9.0;
        const cplx unfinished = over(1.0 + 2.0 * gk / 3.0, det) * trailingk;
        const cplx ending = trailing0 + g0 / 3.0 * unfinished;
        return over(ending, phi_slope(d)) * std::exp(-static_cast<double>(n + 1) * log1p_of(d));
    }

private:
    // The mark's factors: over spins u = 1 + e; over jackpots each state's wait,
    // w_s = g_s(z) and w_s - 1.
    void mark(double theta) {
        const cplx e = unit_less_one(theta);
        if (!in_jackpots_) {
            e_ = e;
            return;
        }
        for (std::size_t s = 0; s < 2; ++s) {
            const double p = s == 0 ? p0 : pk, r = s == 0 ? r0 : rk;
            wait_less_one_[s] = over(e, p - r * e);
            wait_[s] = 1.0 + wait_less_one_[s];
        }
    }
    // g_s - 1 at delta d: over spins u (1 + d / (p - r d)) - 1; over jackpots
    // (1 + d) w_s - 1.
    cplx excess(std::size_t s, cplx d) const {
        const double p = s == 0 ? p0 : pk, r = s == 0 ? r0 : rk;
        if (in_jackpots_) return d * wait_[s] + wait_less_one_[s];
        return over((1.0 + e_) * d, p - r * d) + e_;
    }
    cplx g_slope(std::size_t s, cplx d) const {
        const double p = s == 0 ? p0 : pk, r = s == 0 ? r0 : rk;
        if (in_jackpots_) return wait_[s];
        return over((1.0 + e_) * p, (p - r * d) * (p - r * d));
    }
    cplx lengths_sum(cplx d, bool derivative) const {
        const cplx lg = log1p_of(excess(1, d));
        cplx s{};
        for (int l = 3; l <= y_; ++l) {
            const double pl = law_.exactly[static_cast<std::size_t>(l)];
            s += derivative ? pl * (l - 1) * std::exp(static_cast<double>(l - 2) * lg)
                            : pl * expm1_of(static_cast<double>(l - 1) * lg);
        }
        return s;
    }
    cplx f(cplx d) const {
        const cplx g0 = 1.0 + excess(0, d);
        return -excess(0, d) + g0 / 3.0 * (tail_ - lengths_sum(d, false));
    }
    cplx phi_slope(cplx d) const {
        const cplx g0 = 1.0 + excess(0, d);
        const cplx inner = two_thirds + third * ((1 - tail_) + lengths_sum(d, false));
        return g_slope(0, d) * inner + g0 * third * lengths_sum(d, true) * g_slope(1, d);
    }

    int y_;
    bool in_jackpots_;
    const chain_lengths& law_;
    cplx delta_, before_;
    double tail_;
    cplx e_{};
    std::array<cplx, 2> wait_{}, wait_less_one_{};
};

/// E[z^T; every finished chain within y] over w jackpots, step by step over the states of
/// chains_within_exact, each jackpot's factor its wait's generating function g_s(z).
cplx jackpot_ended_chains_stepwise(std::int64_t w, int y, double theta) {
    const cplx e = unit_less_one(theta);
    const cplx g0 = over(p0 * (1.0 + e), p0 - r0 * e), gk = over(pk * (1.0 + e), pk - rk * e);
    const auto states = static_cast<std::size_t>(2 * y + 3);
    std::vector<cplx> v(states), next(states);
    v[0] = 1;
    cplx longer{};  // left out
    for (std::int64_t t = 0; t < w; ++t) {
        std::fill(next.begin(), next.end(), cplx{});
        chain_jackpot(
            y, [&](std::size_t s) { return v[s] * (s == 0 ? g0 : gk); }, next.data(), longer);
        std::swap(v, next);
    }
    cplx total{};
    for (cplx s : v) total += s;
    return total;
}

// Below this many jackpots the chains of the jackpot limit go step by step.
constexpr std::int64_t renewal_jackpots = 100;

}  // namespace

cut_sums cut_sums_of(std::int64_t spins, std::int64_t jackpots) {
    const moments j = count_moments(counting_chain(false, marks_jackpot),
                                    static_cast<std::uint64_t>(spins), settled_spins);
    window jw = spread_window(j.mean, std::sqrt(std::max(j.variance, 0.0)), 40, 12);
    jw.low = std::max<std::int64_t>(jw.low, 0);
    const moments t = spins_of_jackpots(jackpots);
    window tw = spread_window(t.mean, std::sqrt(t.variance), 45 / p0, 12);
    tw.low = std::max(tw.low, jackpots);
    return {range_sums(jw, jw.low, jackpots - 1, j.variance),
            range_sums(tw, tw.low, std::min(spins, tw.high), t.variance)};
}

double dry_spells_within_cut(std::int64_t n, std::int64_t w, std::int64_t x, cut_sums& c,
                             const theory_stop& stop) {
    double by_spins = 0;
    if (std::optional<double> root = dry_spell_root(x)) {
        spin_ended_dry_spells transform(n, x, *root);
        by_spins = c.by_spins.sum([&](double theta) { return transform(theta); }, stop);
    }
    const double by_jackpots = c.by_jackpots.sum(
        [&](double theta) { return jackpot_ended_dry_spells(w, x, theta); }, stop);
    return std::clamp(by_spins + by_jackpots, 0.0, 1.0);
}

double chains_within_cut(std::int64_t n, std::int64_t w, int y, const chain_lengths& law,
                         cut_sums& c, const theory_stop& stop) {
    marked_chain_renewal over_spins(y, false, law, chain_root(y, false, law));
    const double by_spins =
        c.by_spins.sum([&](double theta) { return over_spins.value(n, theta); }, stop);
    double by_jackpots = 0;
    if (w < renewal_jackpots) {
        by_jackpots = c.by_jackpots.sum(
            [&](double theta) { return jackpot_ended_chains_stepwise(w, y, theta); }, stop);
    } else if (y >= 3) {
        // With no chain allowed to finish over so many jackpots, the chance is below
        // w^2 (2/3)^w < 1e-30 (chains_within_long).
        marked_chain_renewal over_jackpots(y, true, law, chain_root(y, true, law));
        by_jackpots =
            c.by_jackpots.sum([&](double theta) { return over_jackpots.value(w, theta); }, stop);
    }
    return std::clamp(by_spins + by_jackpots, 0.0, 1.0);
}

}  // namespace zetpa::theory_parts
