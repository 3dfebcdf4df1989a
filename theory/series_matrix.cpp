#include "theory/series_matrix.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

namespace zetpa::theory_parts {
namespace {

// out += x y for n-by-n blocks, n fixed at compile time; each row of out summed in real
// and imaginary parts of its own, in the same order as the plain loop.
template <int n>
void multiply_into(const series_matrix::block& x, const series_matrix::block& y,
                   series_matrix::block& out) {
    for (int i = 0; i < n; ++i) {
        std::array<double, static_cast<std::size_t>(n)> re, im;
        for (int j = 0; j < n; ++j) {
            re[static_cast<std::size_t>(j)] = out[static_cast<std::size_t>(i * n + j)].real();
            im[static_cast<std::size_t>(j)] = out[static_cast<std::size_t>(i * n + j)].imag();
        }
        for (int k = 0; k < n; ++k) {
            const cplx xik = x[static_cast<std::size_t>(i * n + k)];
            if (xik == cplx{}) continue;
            const double a = xik.real(), b = xik.imag();
            for (int j = 0; j < n; ++j) {
                const cplx ykj = y[static_cast<std::size_t>(k * n + j)];
                re[static_cast<std::size_t>(j)] += a * ykj.real() - b * ykj.imag();
                im[static_cast<std::size_t>(j)] += a * ykj.imag() + b * ykj.real();
            }
        }
        for (int j = 0; j < n; ++j)
            out[static_cast<std::size_t>(i * n + j)] = {re[static_cast<std::size_t>(j)],
                                                        im[static_cast<std::size_t>(j)]};
    }
}

void multiply_into(const series_matrix::block& x, const series_matrix::block& y,
                   series_matrix::block& out, int n) {
    switch (n) {
        case 3: return multiply_into<3>(x, y, out);
        case 6: return multiply_into<6>(x, y, out);
        default:
            for (int i = 0; i < n; ++i)
                for (int k = 0; k < n; ++k) {
                    cplx xik = x[static_cast<std::size_t>(i * n + k)];
                    if (xik == cplx{}) continue;
                    for (int j = 0; j < n; ++j)
                        out[static_cast<std::size_t>(i * n + j)] +=
                            xik * y[static_cast<std::size_t>(k * n + j)];
                }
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

/// Whether p, whose square is q, is one rank-one matrix to within 1e-14 in its first
/// term: q = tr(p) p there, so that its other eigenvalues are below about 1e-14 of its
/// first (the rounding of q is near 1e-16 of it).
bool nearly_rank_one(const series_matrix& p, const series_matrix& q) {
    cplx mu{};
    for (int i = 0; i < p.n; ++i) mu += p.at(0, i, i);
    // In squared magnitudes: no square roots in a test made at every squaring.
    double top = 0, off = 0;
    for (int i = 0; i < p.n; ++i)
        for (int j = 0; j < p.n; ++j) {
            top = std::max(top, std::norm(p.at(0, i, j)));
            off = std::max(off, std::norm(q.at(0, i, j) - mu * p.at(0, i, j)));
        }
    return off <= 1e-28 * std::norm(mu) * top;
}

/// A whole wait's terms: g, (y d/dy) g and (y d/dy)^2 g of g(y) = p y / (1 - (1 - p) y),
/// the wait's spins w as factors w^k y^w; times the step's series, or with carries_wait
/// the series of the spins less the centre.
std::array<cplx, 3> wait_terms(const step& s, double theta) {
    cplx y = std::polar(1.0, theta), d = 1.0 - (1 - s.wait_chance) * y;
    cplx g = s.wait_chance * y / d, g1 = g / d, g2 = g * (1.0 + (1 - s.wait_chance) * y) / (d * d);
    double c0 = s.wait_centre;
    std::array<cplx, 3> t = {g * s.carried[0], g * s.carried[1], g * s.carried[2]};
    if (s.carries_wait) t = {g, g1 - c0 * g, (g2 - 2.0 * c0 * g1 + c0 * c0 * g) / 2.0};
    return t;
}

/// e^(i theta k), the one for k = 1 worked out once: the marks are mostly 0 and 1, and a
/// transform's matrix takes one for each of its steps.
struct unit_powers {
    double theta;
    cplx one = std::polar(1.0, theta);
    cplx operator()(int k) const {
        return k == 0 ? cplx{1} : k == 1 ? one : std::polar(1.0, theta * k);
    }
};

}  // namespace

series_matrix step_matrix(const marked_chain& c, double theta, int terms) {
    series_matrix m(c.states, terms);
    const unit_powers z_to{theta};
    for (const step& s : c.steps) {
        if (s.wait_chance > 0) {
            std::array<cplx, 3> t = wait_terms(s, theta);
            for (int k = 0; k < terms; ++k)
                m.at(k, s.from, s.to) += s.chance * t[static_cast<std::size_t>(k)];
            continue;
        }
        cplx z = z_to(s.count);
        for (int k = 0; k < terms; ++k)
            m.at(k, s.from, s.to) += s.chance * s.carried[static_cast<std::size_t>(k)] * z;
    }
    return m;
}

series_matrix cut_step_matrix(const marked_chain& c, double cut_theta, double theta, int terms) {
    series_matrix m(c.states, terms);
    const unit_powers z_to{theta}, y_to{cut_theta};
    const cplx y = y_to.one;
    for (const step& s : c.steps) {
        cplx z = z_to(s.count);
        if (s.wait_chance > 0)
            z *= s.wait_chance * y / (1.0 - (1 - s.wait_chance) * y);
        else if (s.cut != 0)
            z *= y_to(s.cut);
        for (int k = 0; k < terms; ++k)
            m.at(k, s.from, s.to) += s.chance * s.carried[static_cast<std::size_t>(k)] * z;
    }
    return m;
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

namespace {

/// The dominant eigenvalue of `base`'s first term, from the Rayleigh quotient of the
/// column and the row of b (a power of base that is all but rank one) with the largest
/// entries: b's own relative error, far below what telling its phase apart needs.
cplx dominant_eigenvalue(const series_matrix& base, const series_matrix& b) {
    int col = 0, row = 0;
    double top = -1;
    for (int i = 0; i < b.n; ++i)
        for (int j = 0; j < b.n; ++j)
            if (std::abs(b.at(0, i, j)) > top) top = std::abs(b.at(0, i, j)), row = i, col = j;
    cplx num{}, den{};
    for (int i = 0; i < b.n; ++i) {
        cplx av{};  // (base v)_i, v = b's column
        for (int k = 0; k < b.n; ++k) av += base.at(0, i, k) * b.at(0, k, col);
        num += b.at(0, row, i) * av;
        den += b.at(0, row, i) * b.at(0, i, col);
    }
    return num / den;
}

/// u base^n v from b = base^(2^j), all but one rank-one matrix: b's other eigenvalues are
/// below 1e-28 of its first, mu(s) = tr b(s) (their series terms, at most 2^31 times as
/// large, are still below double precision), so base^n = b mu^((n - 2^j) / 2^j) and
/// u base^n v = (u b v) exp(x log mu(s)), x = (n - 2^j) / 2^j, with log mu(s) to s^2. The
/// branch of log mu0 is the one whose 2^j-th part is the log of base's own eigenvalue.
/// The relative error is that of b, 2^(j+1) 2^-53, times x + 1: no more than the
/// squarings left out would have added.
std::array<cplx, 3> through_eigenvalue(const marked_chain& c, const series_matrix& base,
                                       const series_matrix& b, int j, std::uint64_t n, int terms) {
    std::array<cplx, 3> mu{};
    for (int k = 0; k < terms; ++k)
        for (int i = 0; i < b.n; ++i) mu[static_cast<std::size_t>(k)] += b.at(k, i, i);
    if (mu[0] == cplx{}) return {};
    const double steps = std::ldexp(1.0, j);
    cplx log0 = std::log(mu[0]);
    const double phase = steps * std::arg(dominant_eigenvalue(base, b));
    log0 +=
        cplx{0, 2 * std::numbers::pi * std::round((phase - log0.imag()) / (2 * std::numbers::pi))};
    const double x = static_cast<double>(n - (std::uint64_t{1} << j)) / steps;
    const cplx log1 = mu[1] / mu[0], log2 = mu[2] / mu[0] - mu[1] * mu[1] / (2.0 * mu[0] * mu[0]);
    const cplx lead = std::exp(x * log0), e1 = x * log1, e2 = x * log2 + x * x * log1 * log1 / 2.0;
    const std::array<cplx, 3> ubv = contract(c, b, terms);
    return {lead * ubv[0], lead * (ubv[1] + ubv[0] * e1),
            lead * (ubv[2] + ubv[1] * e1 + ubv[0] * e2)};
}

}  // namespace

// Squarings alone, base^(2^j), until one is all but rank one: one squaring past the
// point where its other eigenvalues fall below 1e-14 of its first. From there the power
// is its eigenvalue's (through_eigenvalue): at 2^31 spins 14 products in place of 61, and
// about as many at every length where the chain has mixed. Where no squaring up to n
// gets there (short runs, or roots where two eigenvalues are near in size), the
// squarings kept are multiplied for the bits of n, as repeated squaring would have.
std::array<cplx, 3> power_transform(const marked_chain& c, const series_matrix& base,
                                    std::uint64_t n, int terms, squarings& squares) {
    // Reserved first: `p` below stays where it is as the squares are added.
    squares.clear();
    squares.reserve(static_cast<std::size_t>(std::bit_width(n)));
    squares.push_back(base);
    int rank_one_at = -1;
    for (int j = 0; (n >> (j + 1)) != 0; ++j) {
        const series_matrix& p = squares.back();
        series_matrix square = product(p, p);
        if (rank_one_at < 0 && nearly_rank_one(p, square)) rank_one_at = j + 1;
        squares.push_back(square);
        if (j + 1 == rank_one_at) return through_eigenvalue(c, base, square, j + 1, n, terms);
    }
    std::optional<series_matrix> result;
    for (std::size_t j = 0; j < squares.size(); ++j)
        if ((n >> j) & 1) result = result ? product(*result, squares[j]) : squares[j];
    return contract(c, *result, terms);
}

std::array<cplx, 3> power_transform(const marked_chain& c, const series_matrix& base,
                                    std::uint64_t n, int terms) {
    squarings room;
    return power_transform(c, base, n, terms, room);
}

std::array<cplx, 3> evaluate(const marked_chain& c, double theta, std::uint64_t n, int terms,
                             squarings& room) {
    return power_transform(c, step_matrix(c, theta, terms), n, terms, room);
}

std::array<cplx, 3> evaluate(const marked_chain& c, double theta, std::uint64_t n, int terms) {
    squarings room;
    return evaluate(c, theta, n, terms, room);
}

}  // namespace zetpa::theory_parts
