// The longest figures of short runs to both limits, exactly, spin by spin: the recursions
// of runs to one limit (longest.cpp) with the jackpots made counted beside each state, a
// run that has made W of them stopped where it stands. Sums of positive terms (but the
// dry spells' subtraction of a term added x spins before, of the same size), so their
// relative error grows at most as n roundings; their work grows as n times W times the
// values of x or the states of y, so they serve short runs alone.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "theory/longest.h"
#include "theory/theory_parts.h"

namespace zetpa::theory_parts {

// u_s(t, j) is the chance that the j-th jackpot comes at spin t into state s with every
// dry spell so far within x; window_s(j) sums u_s(t - d, j) r_s^(d-1) over d = 1 .. x, and
// trailing_s(j) sums u_s(t', j) r_s^(t - t') over t' <= t: the runs whose last jackpot is
// the j-th, which the spin limit ends there.
double dry_spells_within_stopped(std::int64_t n, std::int64_t w, std::int64_t x) {
    if (x >= n) return 1;
    const auto jackpots = static_cast<std::size_t>(w);
    const std::size_t row = (jackpots + 1) * 3;
    std::vector<double> u(static_cast<std::size_t>(n + 1) * row, 0);
    u[0] = 1;
    const std::array<double, 3> p{p0, pk, pk}, r{r0, rk, rk};
    std::array<double, 3> rx{};
    for (std::size_t s = 0; s < 3; ++s) rx[s] = std::pow(r[s], static_cast<double>(x));
    std::vector<double> window(jackpots * 3, 0), trailing(jackpots * 3, 0);
    double ended = 0;  // the runs that the W-th jackpot has ended
    const auto ux = static_cast<std::size_t>(x);
    for (std::size_t t = 0; t <= static_cast<std::size_t>(n); ++t) {
        double* now = &u[t * row];
        if (t > 0) {
            const double* before = &u[(t - 1) * row];
            const double* gone = t > ux ? &u[(t - 1 - ux) * row] : nullptr;
            for (std::size_t i = 0; i < jackpots * 3; ++i) {
                const std::size_t s = i % 3;
                window[i] = before[i] + r[s] * window[i] - (gone ? rx[s] * gone[i] : 0);
            }
            for (std::size_t j = 1; j <= jackpots; ++j) {
                const double* from = &window[(j - 1) * 3];
                const double f0 = p[0] * from[0], f1 = p[1] * from[1], f2 = p[2] * from[2];
                now[j * 3] = two_thirds * (f0 + f1);
                now[j * 3 + 1] = two_thirds * f2;
                now[j * 3 + 2] = third * (f0 + f1 + f2);
            }
            ended += now[jackpots * 3] + now[jackpots * 3 + 1] + now[jackpots * 3 + 2];
        }
        for (std::size_t i = 0; i < jackpots * 3; ++i)
            trailing[i] = r[i % 3] * trailing[i] + now[i];
    }
    double spin_ended = 0;
    for (double v : trailing) spin_ended += v;
    return std::clamp(ended + spin_ended, 0.0, 1.0);
}

// The states of chains_within_exact for each count of jackpots made, j = 0 .. W; from
// W on a run stands still. The chance is 1 less the mass that a chain longer than y
// takes out as it finishes, for the reason given there.
double chains_within_stopped(std::int64_t n, std::int64_t w, int y) {
    const auto states = static_cast<std::size_t>(2 * y + 3);
    const auto jackpots = static_cast<std::size_t>(w);
    std::vector<double> v((jackpots + 1) * states, 0), next(v.size());
    v[0] = 1;
    double longer_finished = 0;
    const auto frozen = static_cast<std::ptrdiff_t>(jackpots * states);
    for (std::int64_t t = 0; t < n; ++t) {
        std::fill(next.begin(), next.begin() + frozen, 0.0);
        std::copy(v.begin() + frozen, v.end(), next.begin() + frozen);
        for (std::size_t j = 0; j < jackpots; ++j) {
            const double* from = &v[j * states];
            double* stay = &next[j * states];
            auto jackpot = [&](std::size_t s) {
                double p = s == 0 ? p0 : pk;
                stay[s] += from[s] * (1 - p);
                return from[s] * p;
            };
            chain_jackpot(y, jackpot, &next[(j + 1) * states], longer_finished);
        }
        std::swap(v, next);
    }
    return std::clamp(1 - longer_finished, 0.0, 1.0);
}

}  // namespace zetpa::theory_parts
