// The laws of the counts (jackpots, kakuhen entries, chains) and the averages built on
// them, for runs of a fixed number of spins or of jackpots.
//
// The machine between two spins is one of three states: normal (0), kakuhen with one
// jackpot left (1), kakuhen with two left (2). A spin is a step of a Markov chain on
// them, a jackpot step carrying marks (a jackpot, a kakuhen jackpot, a chain begun). The
// law of a count X after n steps is u A(z)^n v with A(z) the step matrix whose marked
// steps carry z: evaluated at the L-th roots of unity and inverted by one FFT it gives
// P(X = x) for x mod L, exact once L covers all values of X but a tail far below
// double precision. Carrying a second quantity Y as a truncated series in s (the steps
// weighted by e^(s y)) gives E[Y; X = x] and E[Y^2; X = x] the same way, and with them
// the averages over runs: an entry rate is K/J, so E[K/J] = sum over j of E[K; J = j] / j.
//
// Error bounds. The powers are formed by repeated squaring in double precision: each
// squaring at most doubles the relative error before it and adds one rounding, so the
// n-th power is within about 2 n 2^-53 relative of the true one (5e-7 at n = 2^31, 2e-11
// at the default 100000 spins), at every root alike; the FFT adds log2(L) roundings of
// the largest term. Roots where the power is below 1e-40 of its value at 1 are left out
// (they are zero to that bound: the power falls off as exp(-var theta^2 / 2) and does not
// rise again for a law without period). So at 2^31 spins the averages' means are within
// 1e-4 (the average dry spell, near 205), 3e-6 (the average chain length) and 2e-7 (the
// entry rate) of the true values, below half the last digit shown, and their
// deviations, summed about the mean so that nothing cancels, within a relative 1e-6; at
// 100000 spins all of it is 1e-10 or less. The means and deviations of the counts
// themselves come not from the law but from exact moment sums (count_moments), with a
// relative error near 1e-13.

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>
#include <vector>

#include "theory/theory_parts.h"

namespace zetpa::theory_parts {
namespace {

using cplx = std::complex<double>;

// ---- the marked chain -------------------------------------------------------------

/// One step of a marked chain: from one state to another, with its chance, how much it
/// adds to the count X and the series (1, y, y^2/2) of e^(s y) for the carried Y (or a
/// series of its own, for a random y such as a dry spell).
struct step {
    int from = 0, to = 0;
    double chance = 0;
    int count = 0;
    std::array<double, 3> series{1, 0, 0};
    // A step that is a whole wait for a jackpot, of this chance a spin, its spins
    // counted by z (generating function g(z) = p z / (1 - (1 - p) z)); with
    // carries_wait, the series carries those spins less wait_centre instead.
    double wait_chance = 0;
    bool carries_wait = false;
    double wait_centre = 0;
    // How much the step adds to a second count, the one that splits the runs by which
    // limit ended them (see law_within_cut); unused elsewhere.
    int cut = 0;
};

struct marked_chain {
    int states = 3;
    std::vector<step> steps;
    std::vector<double> start, finish;  // u and v
};

std::array<double, 3> fixed_value(double y) { return {1, y, y * y / 2}; }

/// What a jackpot from a state does.
struct jackpot_kind {
    int from, to;
    double chance;  // of the class, given a jackpot
    bool kakuhen, begins_chain, in_chain, ends_chain;
};

std::vector<jackpot_kind> jackpot_kinds() {
    std::vector<jackpot_kind> kinds;
    for (int s = 0; s < 3; ++s) {
        kinds.push_back({s, 2, kakuhen_share, true, s == 0, true, false});
        int to = s == 2 ? 1 : 0;
        kinds.push_back({s, to, 1 - kakuhen_share, false, false, s != 0, s == 1});
    }
    return kinds;
}

double jackpot_chance(int state) { return state == 0 ? normal_chance : kakuhen_chance; }

/// The chain of one run's steps: spins (each a jackpot or not) or jackpots alone.
/// `mark` gives a jackpot's count, `carry` its series.
template <typename Mark, typename Carry>
marked_chain base_chain(bool in_jackpots, Mark mark, Carry carry) {
    marked_chain c;
    c.start = {1, 0, 0};
    c.finish = {1, 1, 1};
    for (const jackpot_kind& k : jackpot_kinds()) {
        double chance = in_jackpots ? k.chance : jackpot_chance(k.from) * k.chance;
        step s{k.from, k.to, chance, mark(k), carry(k)};
        s.cut = 1;
        c.steps.push_back(s);
    }
    if (!in_jackpots)
        for (int s = 0; s < 3; ++s) c.steps.push_back({s, s, 1 - jackpot_chance(s), 0, {1, 0, 0}});
    return c;
}

// ---- truncated series of complex matrices -----------------------------------------

struct series_matrix {
    int n = 0, terms = 1;
    // Kept in place, with no allocation: the chains here have at most 6 states.
    using block = std::array<cplx, 36>;
    std::array<block, 3> a{};
    series_matrix(int size, int t) : n(size), terms(t) { assert(size <= 6); }
    cplx& at(int k, int i, int j) {
        return a[static_cast<std::size_t>(k)][static_cast<std::size_t>(i * n + j)];
    }
    cplx at(int k, int i, int j) const {
        return a[static_cast<std::size_t>(k)][static_cast<std::size_t>(i * n + j)];
    }
};

void multiply_into(const series_matrix::block& x, const series_matrix::block& y,
                   series_matrix::block& out, int n) {
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < n; ++k) {
            cplx xik = x[static_cast<std::size_t>(i * n + k)];
            if (xik == cplx{}) continue;
            for (int j = 0; j < n; ++j)
                out[static_cast<std::size_t>(i * n + j)] +=
                    xik * y[static_cast<std::size_t>(k * n + j)];
        }
}

series_matrix product(const series_matrix& x, const series_matrix& y) {
    series_matrix out(x.n, x.terms);
    for (int k = 0; k < x.terms; ++k)
        for (int i = 0; i <= k; ++i)
            multiply_into(x.a[static_cast<std::size_t>(i)], y.a[static_cast<std::size_t>(k - i)],
                          out.a[static_cast<std::size_t>(k)], x.n);
    return out;
}

series_matrix power(const series_matrix& base, std::uint64_t n) {
    int top = 63;
    while (top > 0 && !((n >> top) & 1)) --top;
    series_matrix result = base;
    for (int bit = top - 1; bit >= 0; --bit) {
        result = product(result, result);
        if ((n >> bit) & 1) result = product(result, base);
    }
    return result;
}

series_matrix step_matrix(const marked_chain& c, double theta, int terms) {
    series_matrix m(c.states, terms);
    for (const step& s : c.steps) {
        if (s.wait_chance > 0) {
            cplx y = std::polar(1.0, theta), d = 1.0 - (1 - s.wait_chance) * y;
            // g, (y d/dy) g and (y d/dy)^2 g: the wait's spins w as factors w^k y^w.
            cplx g = s.wait_chance * y / d, g1 = g / d,
                 g2 = g * (1.0 + (1 - s.wait_chance) * y) / (d * d);
            double c0 = s.wait_centre;
            std::array<cplx, 3> t = {g * s.series[0], g * s.series[1], g * s.series[2]};
            if (s.carries_wait) t = {g, g1 - c0 * g, (g2 - 2.0 * c0 * g1 + c0 * c0 * g) / 2.0};
            for (int k = 0; k < terms; ++k)
                m.at(k, s.from, s.to) += s.chance * t[static_cast<std::size_t>(k)];
            continue;
        }
        cplx z = s.count == 0 ? cplx{1} : std::polar(1.0, theta * s.count);
        for (int k = 0; k < terms; ++k)
            m.at(k, s.from, s.to) += s.chance * s.series[static_cast<std::size_t>(k)] * z;
    }
    return m;
}

/// u P v, term by term.
std::array<cplx, 3> contract(const marked_chain& c, const series_matrix& p, int terms) {
    std::array<cplx, 3> out{};
    for (int k = 0; k < terms; ++k)
        for (int i = 0; i < c.states; ++i)
            for (int j = 0; j < c.states; ++j)
                out[static_cast<std::size_t>(k)] += c.start[static_cast<std::size_t>(i)] *
                                                    p.at(k, i, j) *
                                                    c.finish[static_cast<std::size_t>(j)];
    return out;
}

/// u A(e^(i theta))^n v, term by term.
std::array<cplx, 3> evaluate(const marked_chain& c, double theta, std::uint64_t n, int terms) {
    return contract(c, power(step_matrix(c, theta, terms), n), terms);
}

// ---- the FFT ------------------------------------------------------------------------

/// In place, of a power-of-two length: out[k] = sum over j of in[j] e^(-2 pi i j k / L).
void fft(std::vector<cplx>& v) {
    const std::size_t n = v.size();
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(v[i], v[j]);
    }
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const double angle = -2 * std::numbers::pi / static_cast<double>(len);
        for (std::size_t i = 0; i < n; i += len)
            for (std::size_t k = 0; k < len / 2; ++k) {
                // Each twiddle from its own angle, not by repeated products: no drift.
                cplx w = std::polar(1.0, angle * static_cast<double>(k));
                cplx a = v[i + k], b = v[i + k + len / 2] * w;
                v[i + k] = a + b;
                v[i + k + len / 2] = a - b;
            }
    }
}

/// The law of the count of `c` after n steps over the values first .. first + L - 1,
/// with E[Y; X = x] and E[Y^2; X = x] when `terms` is 3.
struct count_law {
    std::int64_t first = 0;
    std::vector<double> chance, y1, y2;
};

count_law law_of_count(const marked_chain& c, std::uint64_t n, std::int64_t low, std::int64_t high,
                       double variance, int terms) {
    std::size_t size = 2;
    while (static_cast<std::int64_t>(size) < high - low + 1) size *= 2;
    std::array<std::vector<cplx>, 3> f;
    for (int k = 0; k < terms; ++k) f[static_cast<std::size_t>(k)].assign(size, 0);
    const double full = 2 * std::numbers::pi / static_cast<double>(size);
    // Past this angle a law of this variance has fallen below e^-90 at every root.
    const double reach = std::sqrt(180 / std::max(variance, 1e-300));
    for (std::size_t m = 0; m <= size / 2; ++m) {
        double theta = full * static_cast<double>(m);
        std::array<cplx, 3> e = evaluate(c, theta, n, terms);
        for (int k = 0; k < terms; ++k) {
            f[static_cast<std::size_t>(k)][m] = e[static_cast<std::size_t>(k)];
            if (m != 0 && m != size - m)
                f[static_cast<std::size_t>(k)][size - m] =
                    std::conj(e[static_cast<std::size_t>(k)]);
        }
        if (theta > reach && std::abs(e[0]) < 1e-40) break;
    }
    count_law out;
    out.first = low;
    std::array<std::vector<double>*, 3> into = {&out.chance, &out.y1, &out.y2};
    for (int k = 0; k < terms; ++k) {
        std::vector<cplx>& v = f[static_cast<std::size_t>(k)];
        fft(v);
        std::vector<double>& r = *into[static_cast<std::size_t>(k)];
        r.resize(static_cast<std::size_t>(high - low + 1));
        for (std::int64_t x = low; x <= high; ++x) {
            auto index = static_cast<std::size_t>(
                ((x % static_cast<std::int64_t>(size)) + static_cast<std::int64_t>(size)) %
                static_cast<std::int64_t>(size));
            r[static_cast<std::size_t>(x - low)] = v[index].real() / static_cast<double>(size);
        }
    }
    // A chance below zero is rounding around a true zero.
    for (double& p : out.chance) p = std::max(p, 0.0);
    return out;
}

/// Each term of u A^n v summed over the values of X from `low` to `cut` alone, where X
/// lies within low .. high but a tail far below double precision: sum over the roots of
/// the terms times sum over x = low .. cut of e^(-i theta x), with no FFT.
std::array<double, 3> sum_up_to(const marked_chain& c, std::uint64_t n, std::int64_t low,
                                std::int64_t high, std::int64_t cut, double variance, int terms) {
    std::size_t size = 2;
    while (static_cast<std::int64_t>(size) < high - low + 1) size *= 2;
    const double full = 2 * std::numbers::pi / static_cast<double>(size);
    const double reach = std::sqrt(180 / std::max(variance, 1e-300));
    const auto count = static_cast<double>(cut - low + 1);
    std::array<double, 3> out{};
    for (std::size_t m = 0; m <= size / 2; ++m) {
        double theta = full * static_cast<double>(m);
        std::array<cplx, 3> e = evaluate(c, theta, n, terms);
        cplx h = m == 0 ? cplx{count}
                        : std::polar(1.0, -theta * static_cast<double>(low)) *
                              (1.0 - std::polar(1.0, -theta * count)) /
                              (1.0 - std::polar(1.0, -theta));
        // The root and its mirror image, size - m, give conjugate terms.
        double twice = m == 0 || m == size / 2 ? 1 : 2;
        for (int k = 0; k < terms; ++k)
            out[static_cast<std::size_t>(k)] +=
                twice * (e[static_cast<std::size_t>(k)] * h).real() / static_cast<double>(size);
        if (theta > reach && std::abs(e[0]) < 1e-40) break;
    }
    return out;
}

// ---- exact moments of a count ---------------------------------------------------------

using matrix3 = std::array<std::array<double, 3>, 3>;

matrix3 inverse(matrix3 m) {
    matrix3 r{};
    for (int i = 0; i < 3; ++i) r[static_cast<std::size_t>(i)][static_cast<std::size_t>(i)] = 1;
    for (std::size_t col = 0; col < 3; ++col) {
        std::size_t pivot = col;
        for (std::size_t i = col + 1; i < 3; ++i)
            if (std::abs(m[i][col]) > std::abs(m[pivot][col])) pivot = i;
        std::swap(m[col], m[pivot]);
        std::swap(r[col], r[pivot]);
        double d = m[col][col];
        for (std::size_t j = 0; j < 3; ++j) m[col][j] /= d, r[col][j] /= d;
        for (std::size_t i = 0; i < 3; ++i)
            if (i != col) {
                double f = m[i][col];
                for (std::size_t j = 0; j < 3; ++j)
                    m[i][j] -= f * m[col][j], r[i][j] -= f * r[col][j];
            }
    }
    return r;
}

struct moments {
    double mean = 0, variance = 0;
};

/// The mean and variance of a count of marked steps after n steps of a three-state
/// chain from state 0. Up to `settled` steps by exact sums over the steps; beyond, as
/// mean = k1 n + b and variance = k2 n + d, where k1 and k2 are the count's rates (from
/// the stationary law and the deviation matrix of the chain) and b, d are read off at
/// `settled` steps: the terms left out fall as the chain's second eigenvalue to the
/// power `settled`, far below double precision for the settled lengths used here.
moments count_moments(const marked_chain& c, std::uint64_t n, std::uint64_t settled) {
    matrix3 all{}, marked{};
    for (const step& s : c.steps) {
        all[static_cast<std::size_t>(s.from)][static_cast<std::size_t>(s.to)] += s.chance;
        if (s.count)
            marked[static_cast<std::size_t>(s.from)][static_cast<std::size_t>(s.to)] +=
                s.chance * s.count;
    }
    auto sums = [&](std::uint64_t steps) {
        std::array<double, 3> a{1, 0, 0}, b{}, q{};
        for (std::uint64_t t = 0; t < steps; ++t) {
            std::array<double, 3> a2{}, b2{}, q2{};
            for (std::size_t i = 0; i < 3; ++i)
                for (std::size_t j = 0; j < 3; ++j) {
                    a2[j] += a[i] * all[i][j];
                    b2[j] += b[i] * all[i][j] + a[i] * marked[i][j];
                    q2[j] += q[i] * all[i][j] + 2 * b[i] * marked[i][j] + a[i] * marked[i][j];
                }
            a = a2, b = b2, q = q2;
        }
        moments m;
        double second = 0;
        for (std::size_t i = 0; i < 3; ++i) m.mean += b[i], second += q[i];
        m.variance = second - m.mean * m.mean;
        return m;
    };
    if (n <= settled) return sums(n);
    // The stationary law: pi (I - P) = 0 with the chances adding up to 1.
    matrix3 system{};
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j) system[j][i] = (i == j ? 1 : 0) - all[i][j];
    for (std::size_t i = 0; i < 3; ++i) system[2][i] = 1;
    matrix3 inv = inverse(system);
    std::array<double, 3> pi{inv[0][2], inv[1][2], inv[2][2]};
    matrix3 fundamental{};
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j)
            fundamental[i][j] = (i == j ? 1 : 0) - all[i][j] + pi[j];
    matrix3 deviation = inverse(fundamental);
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j) deviation[i][j] -= pi[j];
    std::array<double, 3> row_marks{};  // M 1
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j) row_marks[i] += marked[i][j];
    double k1 = 0, cross = 0;
    for (std::size_t i = 0; i < 3; ++i) k1 += pi[i] * row_marks[i];
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j)
            for (std::size_t l = 0; l < 3; ++l)
                cross += pi[i] * marked[i][j] * deviation[j][l] * row_marks[l];
    double k2 = k1 + 2 * cross - k1 * k1;
    moments at = sums(settled);
    double extra = static_cast<double>(n - settled);
    return {at.mean + k1 * extra, at.variance + k2 * extra};
}

// ---- the figures --------------------------------------------------------------------

struct window {
    std::int64_t low, high;
};

window window_of(const moments& m, std::int64_t most) {
    double sd = std::sqrt(std::max(m.variance, 0.0));
    auto low = static_cast<std::int64_t>(std::floor(m.mean - 24 * sd - 40));
    auto high = static_cast<std::int64_t>(std::ceil(m.mean + 24 * sd + 40));
    return {std::max<std::int64_t>(low, 0), std::min(high, most)};
}

figure_law as_law(const count_law& c, std::size_t from = 0) {
    figure_law law;
    law.first = c.first + static_cast<std::int64_t>(from);
    double total = 0;
    for (std::size_t i = from; i < c.chance.size(); ++i) total += c.chance[i];
    for (std::size_t i = from; i < c.chance.size(); ++i) law.chance.push_back(c.chance[i] / total);
    return law;
}

double chance_of(const count_law& c, std::int64_t x) {
    if (x < c.first || x >= c.first + static_cast<std::int64_t>(c.chance.size())) return 0;
    return c.chance[static_cast<std::size_t>(x - c.first)];
}

/// The mean and deviation of Y / X + shift over the runs with X > 0, from E[Y; X = x]
/// and E[Y^2; X = x] / 2: centred, so that nothing cancels.
void ratio_theory(const count_law& c, double shift, figure_theory& out) {
    double runs = 0, first = 0, second = 0;
    for (std::size_t i = 0; i < c.chance.size(); ++i) {
        double x = static_cast<double>(c.first + static_cast<std::int64_t>(i));
        if (x <= 0) continue;
        runs += c.chance[i];
        first += c.y1[i] / x;
        second += 2 * c.y2[i] / (x * x);
    }
    if (runs <= 0) return;
    double m = first / runs;
    out.mean = shift + m;
    out.deviation = std::sqrt(std::max(second / runs - m * m, 0.0));
}

void set_count(figure_theory& t, const moments& m, figure_law law) {
    t.mean = m.mean;
    t.deviation = std::sqrt(std::max(m.variance, 0.0));
    t.law = std::move(law);
}

// Past these lengths the moment sums switch to their linear form (see count_moments).
constexpr std::uint64_t settled_spins = 1 << 16;
constexpr std::uint64_t settled_jackpots = 1 << 8;

/// The mean chain length over finished chains: 1 + 15/4.
constexpr double mean_chain_length = 4.75;

/// Chains begun, and Y = (jackpots of finished chains) - 4.75 (chains begun), carried.
/// Two copies of the three states: in the first, every jackpot of a chain counts; a
/// run moves to the second at the end of its last finished chain, and counts no more
/// jackpots there. A run with no finished chain starts in the second.
marked_chain chain_total_chain(bool in_jackpots) {
    marked_chain base = base_chain(
        in_jackpots, [](const jackpot_kind&) { return 0; },
        [](const jackpot_kind&) {
            return std::array<double, 3>{1, 0, 0};
        });
    marked_chain c;
    c.states = 6;
    c.start = {1, 0, 0, 1, 0, 0};
    c.finish = {0, 0, 0, 1, 1, 1};
    std::vector<jackpot_kind> kinds = jackpot_kinds();
    for (std::size_t i = 0; i < base.steps.size(); ++i) {
        step s = base.steps[i];
        const jackpot_kind* k = i < kinds.size() ? &kinds[i] : nullptr;
        int begins = k && k->begins_chain ? 1 : 0;
        double counted = k && k->in_chain ? 1 : 0;
        // Counting: every chain jackpot adds 1, each chain begun takes 4.75.
        step first = s;
        first.count = begins;
        first.series = fixed_value(counted - mean_chain_length * begins);
        c.steps.push_back(first);
        if (k && k->ends_chain) {
            step last = first;
            last.to += 3;
            c.steps.push_back(last);
        }
        if (k && k->ends_chain) continue;  // no chain ends after the last finished one
        step second = s;
        second.from += 3, second.to += 3;
        second.count = begins;
        second.series = fixed_value(-mean_chain_length * begins);
        c.steps.push_back(second);
    }
    return c;
}

// ---- runs that either limit may end ---------------------------------------------------
//
// A run stops after the spin that makes the N-th spin or the W-th jackpot, so its count
// is the count after N spins where those spins made fewer than W jackpots, and the count
// after W jackpots where their waits add up to at most N spins (a W-th jackpot on the
// N-th spin counts). Each part is the law of the count over the runs whose cut (the
// jackpots after N spins, or the spins of W jackpots) lies in a range: a transform in
// two variables, summed over the cut's roots against the range's own sum of roots (as
// sum_up_to does) and inverted over the count's roots by one FFT. Only the roots where
// the transform is in reach are visited: along each row of the count's roots, outward
// from the ridge of a Gaussian fitted to the transform's first roots, until past its
// reach and below 1e-25; and rows until the same holds for a whole row (the transform
// falls off away from its ridge and does not rise again, as in law_of_count). Error
// bounds: each root's value has the relative error of its power, 2 n 2^-53 (2e-11 at
// 100000 spins, 1e-13 over 500 jackpots); the sum over the cut's L1 roots and the FFT
// over the count's L2 add log2 L1 + log2 L2 roundings of the largest term, 1 over L1 L2
// of the transform at 0. A chance is thus off by at most about 2 n 2^-53 times the mean
// of |transform| times |range sum| / L1 over the roots visited, below 1e-12 where the
// tests hold the laws to a walk over every state, and near 1e-10 at 100000 spins, well
// below the last digit shown of any mean or deviation built on the laws. Left-out roots
// add less than L1 1e-25 in all, below 1e-19 for any L1 up to 2^20, under the 1e-18
// at which the laws end.

series_matrix step_matrix2(const marked_chain& c, double cut_theta, double theta, int terms) {
    series_matrix m(c.states, terms);
    const cplx y = std::polar(1.0, cut_theta);
    for (const step& s : c.steps) {
        cplx z = s.count == 0 ? cplx{1} : std::polar(1.0, theta * s.count);
        if (s.wait_chance > 0)
            z *= s.wait_chance * y / (1.0 - (1 - s.wait_chance) * y);
        else if (s.cut != 0)
            z *= std::polar(1.0, cut_theta * s.cut);
        for (int k = 0; k < terms; ++k)
            m.at(k, s.from, s.to) += s.chance * s.series[static_cast<std::size_t>(k)] * z;
    }
    return m;
}

std::size_t covering(std::int64_t values) {
    std::size_t size = 2;
    while (static_cast<std::int64_t>(size) < values) size *= 2;
    return size;
}

/// The law of the count of `c` after n steps (with E[Y; X = x] and E[Y^2; X = x] / 2 when
/// `terms` is 3) over the runs whose cut lies in lo .. hi alone. The cut lies in `cut`
/// and the count in `count` but for tails far below double precision.
count_law law_within_cut(const marked_chain& c, std::uint64_t n, window cut, std::int64_t lo,
                         std::int64_t hi, window count, int terms) {
    const std::size_t l1 = covering(cut.high - cut.low + 1);
    const std::size_t l2 = covering(count.high - count.low + 1);
    const auto big1 = static_cast<std::int64_t>(l1);
    const double s1 = 2 * std::numbers::pi / static_cast<double>(l1);
    const double s2 = 2 * std::numbers::pi / static_cast<double>(l2);
    auto at = [&](std::int64_t m1, double theta2) {
        return contract(c, power(step_matrix2(c, s1 * static_cast<double>(m1), theta2, terms), n),
                        terms);
    };
    // The Gaussian fit: the variances of cut and count and their covariance.
    auto spread = [](cplx e, double t) {
        return -2 * std::log(std::max(std::abs(e), 1e-300)) / (t * t);
    };
    const double v1 = std::max(spread(at(1, 0)[0], s1), 1e-300);
    const double v2 = std::max(spread(at(0, s2)[0], s2), 1e-300);
    const double both = -2 * std::log(std::max(std::abs(at(1, s2)[0]), 1e-300));
    const double cov = (both - v1 * s1 * s1 - v2 * s2 * s2) / (2 * s1 * s2);
    const double slope = cov / v1;
    const double reach1 = std::sqrt(120 / v1);
    const double reach2 = std::sqrt(120 / std::max(v2 - cov * slope, 1e-6 * v2));
    // A root whose transform is below this, past the reach, is left out with all beyond it.
    constexpr double left_out = 1e-25;
    // The sum over x = lo .. hi of e^(-i theta x) at the m-th root, its angles reduced
    // exactly in whole numbers.
    const std::int64_t values = hi - lo + 1;
    auto range_sum = [&](std::int64_t m) -> cplx {
        std::int64_t r = ((m % big1) + big1) % big1;
        if (r == 0) return static_cast<double>(values);
        auto angle = [&](std::int64_t x) {
            return s1 * static_cast<double>((r * (((x % big1) + big1) % big1)) % big1);
        };
        return std::polar(1.0, -angle(lo)) * (1.0 - std::polar(1.0, -angle(values))) /
               (1.0 - std::polar(1.0, -s1 * static_cast<double>(r)));
    };
    std::array<std::vector<cplx>, 3> f;
    for (int k = 0; k < terms; ++k) f[static_cast<std::size_t>(k)].assign(l2, 0);
    for (std::size_t m2 = 0; m2 <= l2 / 2; ++m2) {
        const double theta2 = s2 * static_cast<double>(m2);
        const double ridge = -slope * theta2;
        const auto centre = static_cast<std::int64_t>(std::llround(ridge / s1));
        std::array<cplx, 3> sum{};
        double row_top = 0;
        for (int dir : {1, -1})
            for (std::int64_t i = dir > 0 ? 0 : 1; dir > 0 ? i <= big1 / 2 : i < big1 / 2; ++i) {
                std::int64_t m1 = centre + dir * i;
                std::array<cplx, 3> e = at(m1, theta2);
                cplx h = range_sum(m1);
                for (int k = 0; k < terms; ++k)
                    sum[static_cast<std::size_t>(k)] += e[static_cast<std::size_t>(k)] * h;
                row_top = std::max(row_top, std::abs(e[0]));
                if (std::abs(s1 * static_cast<double>(m1) - ridge) > reach1 &&
                    std::abs(e[0]) < left_out)
                    break;
            }
        for (int k = 0; k < terms; ++k) {
            cplx v = sum[static_cast<std::size_t>(k)] / static_cast<double>(l1);
            f[static_cast<std::size_t>(k)][m2] = v;
            if (m2 != 0 && m2 != l2 - m2) f[static_cast<std::size_t>(k)][l2 - m2] = std::conj(v);
        }
        if (theta2 > reach2 && row_top < left_out) break;
    }
    count_law out;
    out.first = count.low;
    std::array<std::vector<double>*, 3> into = {&out.chance, &out.y1, &out.y2};
    const auto big2 = static_cast<std::int64_t>(l2);
    for (int k = 0; k < terms; ++k) {
        std::vector<cplx>& v = f[static_cast<std::size_t>(k)];
        fft(v);
        std::vector<double>& r = *into[static_cast<std::size_t>(k)];
        r.resize(static_cast<std::size_t>(count.high - count.low + 1));
        for (std::int64_t x = count.low; x <= count.high; ++x)
            r[static_cast<std::size_t>(x - count.low)] =
                v[static_cast<std::size_t>(((x % big2) + big2) % big2)].real() /
                static_cast<double>(l2);
    }
    for (double& p : out.chance) p = std::max(p, 0.0);
    return out;
}

/// The same law for short runs, spin by spin: the chance of each state, jackpots made
/// (below w, or w, where the run has stopped) and count, with Y's terms carried as
/// truncated series. Sums of positive terms but for Y's, so every chance has a relative
/// error of at most n roundings (2e-12 at the 10^4 spins this is used for at most). The
/// count's window must begin at 0.
count_law stopped_spin_by_spin(const marked_chain& c, std::uint64_t n, std::int64_t w, window count,
                               int terms) {
    const auto values = static_cast<std::size_t>(count.high + 1);
    const auto states = static_cast<std::size_t>(c.states);
    const auto caps = static_cast<std::size_t>(w + 1);
    auto at = [&](std::size_t j, std::size_t s, std::size_t x) {
        return ((j * states + s) * values + x) * 3;
    };
    std::vector<double> v(caps * states * values * 3, 0), next(v.size());
    for (std::size_t s = 0; s < states; ++s) v[at(0, s, 0)] = c.start[s];
    for (std::uint64_t t = 0; t < n; ++t) {
        std::fill(next.begin(), next.end(), 0.0);
        // A run that has made w jackpots has stopped: it stays as it is.
        std::copy(v.begin() + static_cast<std::ptrdiff_t>(at(caps - 1, 0, 0)), v.end(),
                  next.begin() + static_cast<std::ptrdiff_t>(at(caps - 1, 0, 0)));
        for (std::size_t j = 0; j + 1 < caps; ++j)
            for (const step& st : c.steps) {
                const std::size_t j2 = j + static_cast<std::size_t>(st.cut);
                const double y = st.series[1], yy = st.series[2];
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

/// A chain whose steps are jackpots, each with its wait before it.
marked_chain with_waits(marked_chain c) {
    for (step& s : c.steps) s.wait_chance = jackpot_chance(s.from % 3);
    return c;
}

}  // namespace

void count_figures(const run_length& run, survey_theory& out) {
    const bool jackpots_only = run.in_jackpots;
    const auto n = static_cast<std::uint64_t>(run.length);
    const std::uint64_t settled = jackpots_only ? settled_jackpots : settled_spins;
    figure_theory& jackpots = out.figures[static_cast<std::size_t>(figure::jackpots)];
    figure_theory& dry = out.figures[static_cast<std::size_t>(figure::average_dry_spell)];
    figure_theory& entries = out.figures[static_cast<std::size_t>(figure::kakuhen_entries)];
    figure_theory& rate = out.figures[static_cast<std::size_t>(figure::entry_rate)];
    figure_theory& chains = out.figures[static_cast<std::size_t>(figure::chains)];
    figure_theory& average_chain =
        out.figures[static_cast<std::size_t>(figure::average_chain_length)];

    // Kakuhen entries: their own count, with nothing carried.
    marked_chain kakuhen = base_chain(
        jackpots_only, [](const jackpot_kind& k) { return k.kakuhen ? 1 : 0; },
        [](const jackpot_kind&) {
            return std::array<double, 3>{1, 0, 0};
        });
    moments km = count_moments(kakuhen, n, settled);
    window kw = window_of(km, run.length);
    set_count(entries, km, as_law(law_of_count(kakuhen, n, kw.low, kw.high, km.variance, 1)));

    if (jackpots_only) {
        figure_law constant;
        constant.first = run.length;
        constant.chance = {1};
        jackpots.mean = static_cast<double>(run.length);
        jackpots.deviation = 0;
        jackpots.law = constant;
        // K is Binomial(W, 1/3): K/W has mean 1/3 and variance 2/9/W.
        rate.mean = kakuhen_share;
        rate.deviation = std::sqrt(kakuhen_share * (1 - kakuhen_share) / static_cast<double>(n));
        // The spins: each jackpot's dry spell, geometric in its state's odds, carried
        // about the long-run mean so that the variance is not a small difference.
        const double mean_spins = 121849.0 / 594;
        marked_chain spins = base_chain(
            true, [](const jackpot_kind&) { return 0; },
            [&](const jackpot_kind& k) {
                double p = jackpot_chance(k.from), m = 1 / p, var = (1 - p) / (p * p);
                return std::array<double, 3>{1, m - mean_spins,
                                             (var + (m - mean_spins) * (m - mean_spins)) / 2};
            });
        std::array<cplx, 3> e = evaluate(spins, 0, n, 3);
        double shift = e[1].real(), square = 2 * e[2].real();
        dry.mean = mean_spins + shift / static_cast<double>(n);
        dry.deviation = std::sqrt(std::max(square - shift * shift, 0.0)) / static_cast<double>(n);
    } else {
        // Jackpots, with Y = K - J/3 carried for the entry rate K/J = 1/3 + Y/J.
        marked_chain jackpot = base_chain(
            false, [](const jackpot_kind&) { return 1; },
            [](const jackpot_kind& k) { return fixed_value(k.kakuhen ? 2.0 / 3 : -1.0 / 3); });
        moments jm = count_moments(jackpot, n, settled);
        window jw = window_of(jm, run.length);
        count_law jl = law_of_count(jackpot, n, jw.low, jw.high, jm.variance, 3);
        set_count(jackpots, jm, as_law(jl));
        ratio_theory(jl, kakuhen_share, rate);
        // The average dry spell is N / J over the runs with a jackpot.
        double none = chance_of(jl, 0), runs = 1 - none;
        if (runs > 0) {
            figure_law law;
            double mean = 0;
            for (std::size_t i = jl.chance.size(); i-- > 0;) {
                std::int64_t j = jl.first + static_cast<std::int64_t>(i);
                if (j <= 0) continue;
                double v = static_cast<double>(run.length) / static_cast<double>(j);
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
    }

    marked_chain chain_starts = base_chain(
        jackpots_only, [](const jackpot_kind& k) { return k.begins_chain ? 1 : 0; },
        [](const jackpot_kind&) {
            return std::array<double, 3>{1, 0, 0};
        });
    moments cm = count_moments(chain_starts, n, settled);
    window cw = window_of(cm, run.length);
    count_law cl =
        law_of_count(chain_total_chain(jackpots_only), n, cw.low, cw.high, cm.variance, 3);
    set_count(chains, cm, as_law(cl));
    ratio_theory(cl, mean_chain_length, average_chain);
}

void fill_moments(figure_theory& t) {
    if (!t.law) return;
    double mean = 0, var = 0;
    for (std::size_t i = 0; i < t.law->chance.size(); ++i)
        mean += t.law->value_of(i) * t.law->chance[i];
    for (std::size_t i = 0; i < t.law->chance.size(); ++i) {
        double d = t.law->value_of(i) - mean;
        var += d * d * t.law->chance[i];
    }
    t.mean = mean;
    t.deviation = std::sqrt(var);
}

void averages_to_both_limits(std::int64_t spins, std::int64_t jackpots, survey_theory& out) {
    const double mean_spins = 121849.0 / 594, w = static_cast<double>(jackpots);
    const auto n = static_cast<std::uint64_t>(spins);
    // The runs that the spin limit ends: those with fewer jackpots than the jackpot limit
    // after all the spins, carrying Y = K - J/3 as the spin limit alone does.
    marked_chain jackpot = base_chain(
        false, [](const jackpot_kind&) { return 1; },
        [](const jackpot_kind& k) { return fixed_value(k.kakuhen ? 2.0 / 3 : -1.0 / 3); });
    moments jm = count_moments(jackpot, n, settled_spins);
    window jw = window_of(jm, spins);
    count_law jl = law_of_count(jackpot, n, jw.low, jw.high, jm.variance, 3);
    double runs = 0, rate1 = 0, rate2 = 0, dry1 = 0, dry2 = 0;
    for (std::size_t i = 0; i < jl.chance.size(); ++i) {
        std::int64_t j = jl.first + static_cast<std::int64_t>(i);
        if (j <= 0 || j >= jackpots) continue;
        double dj = static_cast<double>(j), d = static_cast<double>(spins) / dj - mean_spins;
        runs += jl.chance[i];
        rate1 += jl.y1[i] / dj;
        rate2 += 2 * jl.y2[i] / (dj * dj);
        dry1 += d * jl.chance[i];
        dry2 += d * d * jl.chance[i];
    }
    // The runs that the jackpot limit ends: their spins S, the jackpots' waits added up,
    // at most the spin limit. Steps are jackpots, each with its wait.
    auto waits = [&](bool carry_spins) {
        marked_chain c = base_chain(
            true, [](const jackpot_kind&) { return 0; },
            [](const jackpot_kind& k) { return fixed_value(k.kakuhen ? 2.0 / 3 : -1.0 / 3); });
        for (step& st : c.steps) {
            st.wait_chance = jackpot_chance(st.from);
            st.carries_wait = carry_spins;
            st.wait_centre = mean_spins;
        }
        return c;
    };
    marked_chain by_rate = waits(false), by_spins = waits(true);
    std::array<cplx, 3> whole = evaluate(by_spins, 0, static_cast<std::uint64_t>(jackpots), 3);
    double spins_mean = w * mean_spins + whole[1].real();
    double spins_var = std::max(2 * whole[2].real() - whole[1].real() * whole[1].real(), 0.0);
    double sd = std::sqrt(spins_var);
    auto low =
        std::max<std::int64_t>(jackpots, static_cast<std::int64_t>(spins_mean - 24 * sd - 40));
    auto high = static_cast<std::int64_t>(spins_mean + 24 * sd + 40);
    if (spins >= low) {
        std::int64_t cut = std::min(spins, high);
        auto wn = static_cast<std::uint64_t>(jackpots);
        std::array<double, 3> r = sum_up_to(by_rate, wn, low, high, cut, spins_var, 3);
        std::array<double, 3> d = sum_up_to(by_spins, wn, low, high, cut, spins_var, 3);
        runs += r[0];
        rate1 += r[1] / w;
        rate2 += 2 * r[2] / (w * w);
        dry1 += d[1] / w;
        dry2 += 2 * d[2] / (w * w);
    }
    if (runs <= 0) return;
    figure_theory& rate = out.figures[static_cast<std::size_t>(figure::entry_rate)];
    figure_theory& dry = out.figures[static_cast<std::size_t>(figure::average_dry_spell)];
    rate.mean = kakuhen_share + rate1 / runs;
    rate.deviation = std::sqrt(std::max(rate2 / runs - (rate1 / runs) * (rate1 / runs), 0.0));
    dry.mean = mean_spins + dry1 / runs;
    dry.deviation = std::sqrt(std::max(dry2 / runs - (dry1 / runs) * (dry1 / runs), 0.0));
}

}  // namespace zetpa::theory_parts

namespace zetpa::theory_parts {

// Up to this much work (spins times jackpot limit times values of the count) the laws of
// both limits are worked out spin by spin.
constexpr double spin_by_spin_work = 2e7;

void counts_to_both_limits(std::int64_t spins, std::int64_t jackpots, survey_theory& out,
                           bool spin_by_spin) {
    const auto n = static_cast<std::uint64_t>(spins), w = static_cast<std::uint64_t>(jackpots);
    const double mean_spins = 121849.0 / 594;
    // Where the cuts lie: the jackpots of N spins, and the spins of W jackpots.
    marked_chain jackpot = base_chain(
        false, [](const jackpot_kind&) { return 1; },
        [](const jackpot_kind&) {
            return std::array<double, 3>{1, 0, 0};
        });
    window jw = window_of(count_moments(jackpot, n, settled_spins), spins);
    marked_chain waits = with_waits(base_chain(
        true, [](const jackpot_kind&) { return 0; },
        [](const jackpot_kind&) {
            return std::array<double, 3>{1, 0, 0};
        }));
    for (step& s : waits.steps) s.carries_wait = true, s.wait_centre = mean_spins;
    std::array<cplx, 3> whole = evaluate(waits, 0, w, 3);
    double spins_mean = static_cast<double>(jackpots) * mean_spins + whole[1].real();
    double spins_sd =
        std::sqrt(std::max(2 * whole[2].real() - whole[1].real() * whole[1].real(), 0.0));
    // Above, wider than window_of: a few waits have the geometric tail of a normal wait,
    // below e^-45 past 45 / p of them.
    window sw{std::max<std::int64_t>(jackpots,
                                     static_cast<std::int64_t>(spins_mean - 24 * spins_sd - 40)),
              static_cast<std::int64_t>(spins_mean + 24 * spins_sd + 45 / normal_chance)};

    // The law of a count over both parts; `by_spins` and `by_jackpots` are its chains
    // over spins and over jackpots.
    auto law_of = [&](const marked_chain& by_spins, const marked_chain& by_jackpots, window count,
                      int terms) {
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
        // Short runs to few jackpots, whose transforms fall off slowly, spin by spin.
        if (spin_by_spin && count.low == 0 &&
            static_cast<double>(spins) * static_cast<double>(jackpots + 1) *
                    static_cast<double>(count.high + 1) <=
                spin_by_spin_work)
            return stopped_spin_by_spin(by_spins, n, jackpots, count, terms);
        if (jw.low <= jackpots - 1)
            add(law_within_cut(by_spins, n, jw, jw.low, std::min(jackpots - 1, jw.high), count,
                               terms));
        if (spins >= sw.low)
            add(law_within_cut(with_waits(by_jackpots), w, sw, sw.low, std::min(spins, sw.high),
                               count, terms));
        return total;
    };
    // A count's values lie within its windows after N spins and after W jackpots.
    auto count_window = [&](auto mark) {
        marked_chain over_spins = base_chain(false, mark, [](const jackpot_kind&) {
            return std::array<double, 3>{1, 0, 0};
        });
        marked_chain over_jackpots = base_chain(true, mark, [](const jackpot_kind&) {
            return std::array<double, 3>{1, 0, 0};
        });
        window a = window_of(count_moments(over_spins, n, settled_spins), spins);
        window b = window_of(count_moments(over_jackpots, w, settled_jackpots), jackpots);
        // No count is above the jackpots, and a run makes at most W of them.
        return window{std::min(a.low, b.low), std::min(std::max(a.high, b.high), jackpots)};
    };

    auto kakuhen_mark = [](const jackpot_kind& k) { return k.kakuhen ? 1 : 0; };
    auto plain = [](const jackpot_kind&) { return std::array<double, 3>{1, 0, 0}; };
    figure_theory& entries = out.figures[static_cast<std::size_t>(figure::kakuhen_entries)];
    entries.law =
        as_law(law_of(base_chain(false, kakuhen_mark, plain), base_chain(true, kakuhen_mark, plain),
                      count_window(kakuhen_mark), 1));
    fill_moments(entries);

    figure_theory& chains = out.figures[static_cast<std::size_t>(figure::chains)];
    figure_theory& average_chain =
        out.figures[static_cast<std::size_t>(figure::average_chain_length)];
    count_law cl =
        law_of(chain_total_chain(false), chain_total_chain(true),
               count_window([](const jackpot_kind& k) { return k.begins_chain ? 1 : 0; }), 3);
    chains.law = as_law(cl);
    fill_moments(chains);
    ratio_theory(cl, mean_chain_length, average_chain);
}

}  // namespace zetpa::theory_parts
