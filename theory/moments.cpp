#include "theory/moments.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "theory/series_matrix.h"
#include "theory/theory_parts.h"

namespace zetpa::theory_parts {
namespace {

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

/// A three-state chain's step chances, all of them and weighted by the marks less
/// `shift`, and by their squares.
struct step_chances {
    matrix3 all{}, marked{}, squared{};
    explicit step_chances(const marked_chain& c, double shift = 0) {
        for (const step& s : c.steps) {
            const auto from = static_cast<std::size_t>(s.from), to = static_cast<std::size_t>(s.to);
            const double mark = s.count - shift;
            all[from][to] += s.chance;
            marked[from][to] += s.chance * mark;
            squared[from][to] += s.chance * mark * mark;
        }
    }
};

/// The mean and variance after `steps` steps of the marks (less the shift) by exact sums
/// over the steps: the chance of each state, and the first and second moments on it.
/// With the shift at the long-run rate the mean is a few marks at most and the variance
/// is not a small difference of large sums.
moments exact_sums(const step_chances& p, std::uint64_t steps) {
    std::array<double, 3> a{1, 0, 0}, b{}, q{};
    for (std::uint64_t t = 0; t < steps; ++t) {
        std::array<double, 3> a2{}, b2{}, q2{};
        for (std::size_t i = 0; i < 3; ++i)
            for (std::size_t j = 0; j < 3; ++j) {
                a2[j] += a[i] * p.all[i][j];
                b2[j] += b[i] * p.all[i][j] + a[i] * p.marked[i][j];
                q2[j] += q[i] * p.all[i][j] + 2 * b[i] * p.marked[i][j] + a[i] * p.squared[i][j];
            }
        a = a2, b = b2, q = q2;
    }
    moments m;
    double second = 0;
    for (std::size_t i = 0; i < 3; ++i) m.mean += b[i], second += q[i];
    m.variance = second - m.mean * m.mean;
    return m;
}

/// The count's long-run rates of mean and variance per step, k1 and k2: from the
/// stationary law pi and the deviation matrix of the chain.
moments long_run_rates(const step_chances& p) {
    // The stationary law: pi (I - P) = 0 with the chances adding up to 1.
    matrix3 system{};
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j) system[j][i] = (i == j ? 1 : 0) - p.all[i][j];
    for (std::size_t i = 0; i < 3; ++i) system[2][i] = 1;
    matrix3 inv = inverse(system);
    std::array<double, 3> pi{inv[0][2], inv[1][2], inv[2][2]};
    matrix3 fundamental{};
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j)
            fundamental[i][j] = (i == j ? 1 : 0) - p.all[i][j] + pi[j];
    matrix3 deviation = inverse(fundamental);
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j) deviation[i][j] -= pi[j];
    std::array<double, 3> row_marks{};  // M 1
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j) row_marks[i] += p.marked[i][j];
    double k1 = 0, cross = 0;
    for (std::size_t i = 0; i < 3; ++i) k1 += pi[i] * row_marks[i];
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j)
            for (std::size_t l = 0; l < 3; ++l)
                cross += pi[i] * p.marked[i][j] * deviation[j][l] * row_marks[l];
    return {k1, k1 + 2 * cross - k1 * k1};
}

}  // namespace

// Up to `settled` steps by exact sums over the steps, about the long-run rate; beyond, as
// mean = k1 n + b and variance = k2 n + d, where b, d are read off at `settled` steps: the terms
// left out fall as the chain's second eigenvalue to the power `settled`, far below double precision
// for the settled lengths used here.
moments count_moments(const marked_chain& c, std::uint64_t n, std::uint64_t settled) {
    const moments rate = long_run_rates(step_chances(c));
    const std::uint64_t summed = std::min(n, settled);
    const moments at = exact_sums(step_chances(c, rate.mean), summed);
    const double extra = static_cast<double>(n - summed);
    return {at.mean + rate.mean * static_cast<double>(summed) + rate.mean * extra,
            at.variance + rate.variance * extra};
}

window spread_window(double mean, double deviation, double above, double deviations) {
    return {static_cast<std::int64_t>(std::floor(mean - deviations * deviation - 40)),
            static_cast<std::int64_t>(std::ceil(mean + deviations * deviation + above))};
}

marked_chain carrying_waits(marked_chain c) {
    c = with_waits(std::move(c));
    for (step& s : c.steps) s.carries_wait = true, s.wait_centre = odds::mean_spins_per_jackpot;
    return c;
}

moments spins_of_jackpots(std::int64_t jackpots) {
    std::array<cplx, 3> whole = evaluate(carrying_waits(counting_chain(true, marks_nothing)), 0,
                                         static_cast<std::uint64_t>(jackpots), 3);
    return {static_cast<double>(jackpots) * odds::mean_spins_per_jackpot + whole[1].real(),
            std::max(2 * whole[2].real() - whole[1].real() * whole[1].real(), 0.0)};
}

window window_of(const moments& m, std::int64_t most) {
    window w = spread_window(m.mean, std::sqrt(std::max(m.variance, 0.0)));
    return {std::max<std::int64_t>(w.low, 0), std::min(w.high, most)};
}

figure_law as_law(const count_law& c, std::size_t from) {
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

}  // namespace zetpa::theory_parts
