// Which limit can end a run to both limits: bounds above the chances that N spins make
// at least W jackpots, and fewer. The law of the jackpots cannot tell a chance below
// about 1e-16 from its own rounding, so the bounds are Chernoff's, from the moment
// generating function of the jackpots: P(J >= W) <= E[e^(t (J - W))] for every t >= 0,
// and E[e^(t J)] = u A(e^t)^N 1 is a power of a matrix of positive terms, which keeps
// its relative precision however small the bound.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "theory/marked_chain.h"
#include "theory/theory_parts.h"

namespace zetpa::theory_parts {
namespace {

using matrix3 = std::array<std::array<double, 3>, 3>;

matrix3 product(const matrix3& x, const matrix3& y) {
    matrix3 out{};
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t k = 0; k < 3; ++k)
            for (std::size_t j = 0; j < 3; ++j) out[i][j] += x[i][k] * y[k][j];
    return out;
}

/// A matrix and the log of a scale it is to be multiplied by, so that powers of any size
/// stay in range.
struct scaled {
    matrix3 m;
    double log_scale = 0;
    void normalise() {
        double top = 0;
        for (const auto& row : m)
            for (double v : row) top = std::max(top, v);
        for (auto& row : m)
            for (double& v : row) v /= top;
        log_scale += std::log(top);
    }
};

/// log E[e^(t J)] over n spins, from normal mode.
double log_moment_generating(double t, std::uint64_t n) {
    const double z = std::exp(t);
    scaled base{};
    for (const step& s : counting_chain(false, marks_jackpot).steps)
        base.m[static_cast<std::size_t>(s.from)][static_cast<std::size_t>(s.to)] +=
            s.chance * (s.count ? z : 1);
    base.normalise();
    int top = 63;
    while (top > 0 && !((n >> top) & 1)) --top;
    scaled p = base;
    for (int bit = top - 1; bit >= 0; --bit) {
        p = {product(p.m, p.m), 2 * p.log_scale};
        p.normalise();
        if ((n >> bit) & 1) {
            p = {product(p.m, base.m), p.log_scale + base.log_scale};
            p.normalise();
        }
    }
    return p.log_scale + std::log(p.m[0][0] + p.m[0][1] + p.m[0][2]);
}

/// min over t >= 0 of E[e^(sign t (J - c))]: the bound on P(J >= c) for sign 1, on
/// P(J <= c) for sign -1. The exponent is convex in t, so a golden-section search finds
/// its least value; any t gives a bound, so an imprecise minimum only loosens it.
double chernoff(std::uint64_t n, double c, double sign) {
    auto exponent = [&](double t) { return log_moment_generating(sign * t, n) - sign * t * c; };
    const double golden = (std::sqrt(5.0) - 1) / 2;
    double a = 0, b = 40;
    double x1 = b - golden * (b - a), x2 = a + golden * (b - a);
    double f1 = exponent(x1), f2 = exponent(x2);
    for (int i = 0; i < 120; ++i) {
        if (f1 < f2) {
            b = x2, x2 = x1, f2 = f1;
            x1 = b - golden * (b - a), f1 = exponent(x1);
        } else {
            a = x1, x1 = x2, f1 = f2;
            x2 = a + golden * (b - a), f2 = exponent(x2);
        }
    }
    return std::exp(std::min({0.0, f1, f2}));
}

}  // namespace

ending_chances bounds_of_ending(std::int64_t spins, std::int64_t jackpots) {
    const auto n = static_cast<std::uint64_t>(spins);
    ending_chances c;
    // N spins make at most N jackpots.
    c.by_jackpots = jackpots > spins ? 0 : chernoff(n, static_cast<double>(jackpots), 1);
    c.by_spins = chernoff(n, static_cast<double>(jackpots - 1), -1);
    return c;
}

}  // namespace zetpa::theory_parts
