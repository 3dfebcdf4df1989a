// The laws of the longest dry spell and of the longest finished chain of a run.
//
// Both come as P(X <= x) for each x. For long runs, from a renewal argument: the runs
// whose every dry spell (or finished chain) keeps within x have a generating function
// H(z) = sum over n of P(X <= x after n steps) z^n that is a ratio of two functions
// with a simple root z0 = 1 + delta just above 1, so P = rho z0^-(n+1) up to the other
// singularities. Those lie at 1/r0 = 1183/1180 (the trailing spins in normal mode) or
// beyond for spins, at 3/2 or beyond for jackpots, so what they add falls as
// (1180/1183)^n or (2/3)^n times a factor that depends on x. Error bounds, as measured
// against the exact recursions over every x that matters (the tests keep the check):
// at 4000 spins up to 6e-5, at 8000 up to 2e-10, at 12000 (where the method takes over)
// below 5e-13, and at 100000 below 2e-11 with all of it rounding in the recursion's
// long sums; over 200 jackpots below 1e-13. Summed over the x of a law, that keeps the
// mean within 1e-8 and every chance within 1e-12. delta is found from the function
// written in delta itself, so that nothing cancels when delta is near 1e-17: its
// relative error is a few roundings, and so is rho's; the exponent (n+1) log(1 + delta)
// keeps that relative error, and where it is above 40 P is below 1e-17 anyway, so P
// has a relative error of some 40 roundings, 1e-14, at any n.
//
// For shorter runs, exact recursions over the steps: sums of positive terms (but one
// subtraction of a term added x steps before, of the same size), so their relative
// error grows at most as n roundings, below 1e-11.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "theory/longest.h"
#include "theory/theory_parts.h"

namespace zetpa::theory_parts {
namespace {

// Below these lengths the exact recursions are used.
constexpr std::int64_t long_run_spins = 12000;
constexpr std::int64_t long_run_jackpots = 200;

/// The root of a function that is positive at 0 and falls through zero once above it,
/// to full precision: bisection on the bracket, with a Newton step where it lands inside.
double falling_root(const std::function<double(double)>& f,
                    const std::function<double(double)>& slope, double guess, double ceiling) {
    double low = 0, high = std::min(guess, ceiling);
    while (f(high) > 0 && high < ceiling) high = std::min(high * 2, ceiling);
    double x = high;
    for (int i = 0; i < 200; ++i) {
        double fx = f(x);
        if (fx > 0)
            low = x;
        else
            high = x;
        double next = x - fx / slope(x);
        if (!(next > low && next < high)) next = low + (high - low) / 2;
        if (next == x || high - low <= 4e-16 * high) break;
        x = next;
    }
    return x;
}

// ---- the longest dry spell -----------------------------------------------------------

// The exact recursion runs this many limits x side by side: their sums are independent,
// so the processor overlaps them where one alone would wait on each step's result.
constexpr std::size_t lanes = 8;

/// P(every dry spell <= x) over n spins, exactly, for x = first .. first + lanes - 1, by
/// a recursion at the jackpots: u_s(t) is the chance of a jackpot at spin t into state s
/// with every dry spell so far within x.
std::array<double, lanes> dry_spells_within_exact(std::int64_t n, std::int64_t first) {
    const auto size = static_cast<std::size_t>(n + 1);
    std::vector<double> u(size * 3 * lanes, 0);
    auto at = [](std::size_t t, std::size_t s, std::size_t k) { return (t * 3 + s) * lanes + k; };
    for (std::size_t k = 0; k < lanes; ++k) u[at(0, 0, k)] = 1;
    const std::array<double, 3> p{p0, pk, pk}, r{r0, rk, rk};
    std::array<std::size_t, lanes> x{};
    std::array<std::array<double, lanes>, 3> rx{}, window{}, trailing{};
    for (std::size_t k = 0; k < lanes; ++k) {
        x[k] = static_cast<std::size_t>(first) + k;
        for (std::size_t s = 0; s < 3; ++s) rx[s][k] = std::pow(r[s], static_cast<double>(x[k]));
    }
    for (std::size_t t = 0; t < size; ++t) {
        if (t > 0) {
            for (std::size_t k = 0; k < lanes; ++k) {
                // window_s = sum over d = 1..x of u_s(t - d) r_s^(d - 1)
                for (std::size_t s = 0; s < 3; ++s) {
                    double w = u[at(t - 1, s, k)] + r[s] * window[s][k];
                    if (t > x[k]) w -= rx[s][k] * u[at(t - 1 - x[k], s, k)];
                    window[s][k] = w;
                }
                double from0 = p[0] * window[0][k], from1 = p[1] * window[1][k];
                double from2 = p[2] * window[2][k];
                u[at(t, 0, k)] = two_thirds * (from0 + from1);
                u[at(t, 1, k)] = two_thirds * from2;
                u[at(t, 2, k)] = third * (from0 + from1 + from2);
            }
        }
        for (std::size_t s = 0; s < 3; ++s)
            for (std::size_t k = 0; k < lanes; ++k)
                trailing[s][k] = r[s] * trailing[s][k] + u[at(t, s, k)];
    }
    std::array<double, lanes> out{};
    for (std::size_t k = 0; k < lanes; ++k)
        out[k] = x[k] >= static_cast<std::size_t>(n)
                     ? 1
                     : std::max(0.0, trailing[0][k] + trailing[1][k] + trailing[2][k]);
    return out;
}

/// The same for long runs, by the root of det(I - K(z)), K_ss'(z) = F_s(z) T_ss' with
/// F_s(z) = sum over d = 1..x of p_s r_s^(d-1) z^d. With a_s = 1 - F_s(1 + delta)
/// = (p_s (1 + delta)^(x+1) r_s^x - delta) / (p_s - r_s delta), the determinant is
/// (4/9) a_0 + (5/9) a_k - (2/9) a_k (a_k - a_0), the two kakuhen states alike.
struct dry_parts {
    double a, da, f;
};

/// a_s, its slope in delta and F_s at z = 1 + delta, for the longest dry spell x.
dry_parts dry_part(double p, double r, double dx, double delta) {
    double e = p * std::exp((dx + 1) * std::log1p(delta) + dx * std::log(r));
    double num = e - delta, den = p - r * delta;
    double dnum = e * (dx + 1) / (1 + delta) - 1;
    double a = num / den;
    return dry_parts{a, (dnum * den + num * r) / (den * den), 1 - a};
}

double dry_determinant(double dx, double d) {
    dry_parts n0 = dry_part(p0, r0, dx, d), nk = dry_part(pk, rk, dx, d);
    return 4.0 / 9 * n0.a + 5.0 / 9 * nk.a - 2.0 / 9 * nk.a * (nk.a - n0.a);
}

double dry_determinant_slope(double dx, double d) {
    dry_parts n0 = dry_part(p0, r0, dx, d), nk = dry_part(pk, rk, dx, d);
    return 4.0 / 9 * n0.da + 5.0 / 9 * nk.da -
           2.0 / 9 * (nk.da * (nk.a - n0.a) + nk.a * (nk.da - n0.da));
}

double dry_spells_within_long(std::int64_t n, std::int64_t x) {
    if (x >= n) return 1;
    const double dx = static_cast<double>(x);
    std::optional<double> root = dry_spell_root(x);
    if (!root) return 0;
    const double delta = *root;
    dry_parts n0 = dry_part(p0, r0, dx, delta), nk = dry_part(pk, rk, dx, delta);
    double f0 = n0.f, fk = nk.f;
    double g0 = 1 / (p0 - r0 * delta), gk = 1 / (pk - rk * delta);
    // Row 0 of the adjugate of I - K, times the trailing spins' factors 1 / (1 - r_s z).
    double numerator = (1 - fk / 3 - 2 * fk * fk / 9) * g0 + (2 * f0 * fk / 9 + f0 / 3) * gk;
    double rho = -numerator / dry_determinant_slope(dx, delta);
    double p = rho * std::exp(-static_cast<double>(n + 1) * std::log1p(delta));
    return std::clamp(p, 0.0, 1.0);
}

/// P(every dry spell <= x) over exactly w jackpots: e0 (D T)^w 1 with D = diag(1 - r_s^x),
/// whose nonzero eigenvalues are 1 - kappa (kappa from the determinant above, at
/// delta = 0) and a second one below r_k^x.
double dry_spells_within_jackpots(std::int64_t w, std::int64_t x) {
    if (x <= 0) return 0;
    double a0 = std::pow(r0, static_cast<double>(x)), ak = std::pow(rk, static_cast<double>(x));
    double f0 = 1 - a0, fk = 1 - ak;
    double c = 4.0 / 9 * a0 + 5.0 / 9 * ak - 2.0 / 9 * ak * (ak - a0);
    double b = 1 + 2.0 / 3 * a0 + 1.0 / 3 * ak;
    double kappa = 2 * c / (b + std::sqrt(std::max(b * b - 4 * c, 0.0)));
    double l1 = 1 - kappa, m2 = 2.0 / 9 * fk * (f0 - fk), l2 = m2 / l1;
    double u1 = f0, u2 = f0 * (two_thirds * f0 + third * fk);
    if (w == 1) return u1;
    double alpha = (u2 - l2 * u1) / (l1 * (l1 - l2));
    double beta_l2 = (l1 * u1 - u2) / (l1 - l2);  // beta l2
    double p = alpha * std::exp(static_cast<double>(w) * std::log1p(-kappa)) +
               beta_l2 * std::pow(l2, static_cast<double>(w - 1));
    return std::clamp(p, 0.0, 1.0);
}

// ---- the longest chain ---------------------------------------------------------------

/// P(every finished chain <= y) over n steps, exactly, by a chain of 2y + 3 states:
/// normal; kakuhen in a chain of length l <= y with two or one left; in a chain longer
/// than y with two or one left (harmless unless it finishes). The chance is 1 less the
/// mass that a chain longer than y takes out as it finishes, summed as it goes: the
/// states' sum would lose the chance's last digits to rounding and stay a few ulps below
/// 1, where the law's end (1 - P below 1e-18) is never met.
double chains_within_exact(std::int64_t n, int y, bool in_jackpots) {
    const auto states = static_cast<std::size_t>(2 * y + 3);
    std::vector<double> v(states, 0), next(states);
    v[0] = 1;
    double longer_finished = 0;
    for (std::int64_t t = 0; t < n; ++t) {
        std::fill(next.begin(), next.end(), 0.0);
        auto jackpot = [&](std::size_t s) {
            double p = s == 0 ? p0 : pk;
            double stay = in_jackpots ? 0 : 1 - p;
            double hit = in_jackpots ? v[s] : v[s] * p;
            next[s] += v[s] * stay;
            return hit;
        };
        chain_jackpot(y, jackpot, next.data(), longer_finished);
        std::swap(v, next);
    }
    return std::clamp(1 - longer_finished, 0.0, 1.0);
}

/// The same for long runs, by renewal at the returns to normal mode: a cycle is a wait
/// in normal mode and a plain jackpot, or one that begins a chain of length l <= y and
/// its l - 1 waits in kakuhen: Phi(z) = g0(z) (2/3 + 1/3 sum P(L = l) gk(z)^(l-1)), with
/// g the generating function of a wait (z itself when steps are jackpots). The run ends
/// in a wait in normal mode or inside a chain that has not finished.
struct chain_renewal {
    int y;
    bool in_jackpots;
    const chain_lengths& law;
    double tail = law.beyond[static_cast<std::size_t>(std::max(y, 2))];
    // g - 1 and its derivative, as functions of delta = z - 1.
    double excess(double p, double r, double d) const { return in_jackpots ? d : d / (p - r * d); }
    double g_slope(double p, double r, double d) const {
        return in_jackpots ? 1.0 : p / ((p - r * d) * (p - r * d));
    }
    double lengths_sum(double d, bool derivative) const {
        double ek = excess(pk, rk, d), lg = std::log1p(ek), s = 0;
        for (int l = 3; l <= y; ++l) {
            double pl = law.exactly[static_cast<std::size_t>(l)];
            if (derivative)
                s += pl * (l - 1) * std::exp((l - 2) * lg);
            else
                s += pl * std::expm1((l - 1) * lg);
        }
        return s;
    }
    double f(double d) const {
        double g0 = 1 + excess(p0, r0, d);
        return -excess(p0, r0, d) + g0 / 3 * (tail - lengths_sum(d, false));
    }
    double phi_slope(double d) const {
        double g0 = 1 + excess(p0, r0, d);
        // 2/3 + S/3 with S = sum P(L = l) gk^(l-1) = (1 - tail) + lengths_sum.
        double inner = two_thirds + third * ((1 - tail) + lengths_sum(d, false));
        return g_slope(p0, r0, d) * inner + g0 * third * lengths_sum(d, true) * g_slope(pk, rk, d);
    }
};

double chains_within_long(std::int64_t n, int y, bool in_jackpots, const chain_lengths& law) {
    // With no chain allowed to finish, over jackpots, the root meets the pole of the
    // unfinished chain at z = 3/2; the chance itself is below n^2 (2/3)^n < 1e-30.
    if (in_jackpots && y < 3) return 0;
    const chain_renewal c{y, in_jackpots, law};
    const double delta = chain_root(y, in_jackpots, law);
    double g0 = 1 + c.excess(p0, r0, delta), gk = 1 + c.excess(pk, rk, delta);
    double trailing0 = in_jackpots ? 1 : 1 / (p0 - r0 * delta);
    double trailingk = in_jackpots ? 1 : 1 / (pk - rk * delta);
    // An unfinished chain: from two left, jackpots that do not end it, then its waits.
    double det = (1 - gk / 3) - 2 * gk * gk / 9;
    double unfinished = (1 + 2 * gk / 3) / det * trailingk;
    double ending = trailing0 + g0 / 3 * unfinished;
    double rho = ending / c.phi_slope(delta);
    double p = rho * std::exp(-static_cast<double>(n + 1) * std::log1p(delta));
    return std::clamp(p, 0.0, 1.0);
}

}  // namespace

/// A law from P(X <= x) for x = 0, 1, ..., the last being 1, from the first value whose
/// P(X <= x) is in reach (the chances below it go to it).
figure_law law_from_cumulative(const std::vector<double>& cumulative) {
    std::size_t first = 0;
    while (first + 1 < cumulative.size() && cumulative[first] < negligible) ++first;
    figure_law law;
    law.first = static_cast<std::int64_t>(first);
    double before = 0;
    for (std::size_t x = first; x < cumulative.size(); ++x) {
        double at = std::clamp(cumulative[x], before, 1.0);
        law.chance.push_back(at - before);
        before = at;
    }
    law.chance.back() += 1 - before;
    return law;
}

/// P(L = l) for l = 0 .. most, and P(L > l), for a chain's length L.
chain_lengths chain_length_law(int most) {
    chain_lengths c;
    c.exactly.assign(static_cast<std::size_t>(most + 1), 0);
    c.beyond.assign(static_cast<std::size_t>(most + 1), 1);
    double two = 1, one = 0;  // after the opening jackpot: two left
    for (int l = 2; l <= most; ++l) {
        c.exactly[static_cast<std::size_t>(l)] = two_thirds * one;
        double next_two = third * (two + one), next_one = two_thirds * two;
        two = next_two, one = next_one;
        c.beyond[static_cast<std::size_t>(l)] = two + one;
    }
    return c;
}

std::optional<double> dry_spell_root(std::int64_t x) {
    const double dx = static_cast<double>(x);
    auto det = [dx](double d) { return dry_determinant(dx, d); };
    auto slope = [dx](double d) { return dry_determinant_slope(dx, d); };
    // The root lies below the pole of the normal state's factor, p0 / r0; where it
    // would not, every chance in reach is below (1 + p0 / r0)^-n, nothing at these n.
    const double ceiling = 0.999 * p0 / r0;
    if (det(ceiling) > 0) return std::nullopt;
    double guess = std::max(det(0) / -slope(0), 1e-300);
    return falling_root(det, slope, guess, ceiling);
}

double chain_root(int y, bool in_jackpots, const chain_lengths& law) {
    const chain_renewal c{y, in_jackpots, law};
    auto f = [&c](double d) { return c.f(d); };
    auto slope = [&c](double d) { return -c.phi_slope(d); };
    const double ceiling = in_jackpots ? 1e300 : 0.999999 * p0 / r0;
    double guess = std::max(f(0) / -slope(0), 1e-300);
    return falling_root(f, slope, guess, ceiling);
}

double dry_spells_within_by_recursion(std::int64_t n, std::int64_t x) {
    return x >= n ? 1 : dry_spells_within_exact(n, x)[0];
}
double dry_spells_within_by_root(std::int64_t n, std::int64_t x) {
    return dry_spells_within_long(n, x);
}
double chains_within_by_recursion(std::int64_t n, int y, bool in_jackpots) {
    return chains_within_exact(n, y, in_jackpots);
}
double chains_within_by_root(std::int64_t n, int y, bool in_jackpots) {
    return chains_within_long(n, y, in_jackpots, chain_length_law(std::max(y, 3)));
}
double dry_spells_within_waits(std::int64_t w, std::int64_t x) {
    return dry_spells_within_jackpots(w, x);
}
double chains_within_renewal(std::int64_t n, int y, bool in_jackpots, const chain_lengths& law) {
    return chains_within_long(n, y, in_jackpots, law);
}

figure_law longest_dry_spell_law(const run_length& run, const theory_stop& stop) {
    std::vector<double> cumulative;
    const std::int64_t n = run.length;
    // x = 0: no jackpot at all.
    cumulative.push_back(run.in_jackpots ? 0 : std::pow(r0, static_cast<double>(n)));
    std::array<double, lanes> exact{};
    for (std::int64_t x = 1;; ++x) {
        stop_point(stop);
        double c;
        if (run.in_jackpots)
            c = dry_spells_within_jackpots(n, x);
        else if (n >= long_run_spins)
            c = dry_spells_within_long(n, x);
        else {
            if ((x - 1) % static_cast<std::int64_t>(lanes) == 0)
                exact = dry_spells_within_exact(n, x);
            c = exact[static_cast<std::size_t>(x - 1) % lanes];
        }
        cumulative.push_back(c);
        if (1 - c < negligible || (!run.in_jackpots && x >= n)) break;
    }
    return law_from_cumulative(cumulative);
}

figure_law longest_chain_law(const run_length& run, const theory_stop& stop) {
    std::vector<double> cumulative;
    chain_lengths law = chain_length_law(1000);
    const std::int64_t n = run.length;
    bool exact = run.in_jackpots ? n < long_run_jackpots : n < long_run_spins;
    for (int y = 0; y < 1000; ++y) {
        stop_point(stop);
        double c;
        if (y < 2 && !cumulative.empty())
            c = cumulative.back();  // no chain is shorter than 3
        else if (exact)
            c = chains_within_exact(n, y, run.in_jackpots);
        else
            c = chains_within_long(n, y, run.in_jackpots, law);
        cumulative.push_back(c);
        if (1 - c < negligible) break;
    }
    return law_from_cumulative(cumulative);
}

}  // namespace zetpa::theory_parts
