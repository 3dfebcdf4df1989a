#include "theory/series_matrix.h"

namespace zetpa::theory_parts {
namespace {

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

}  // namespace

series_matrix step_matrix(const marked_chain& c, double theta, int terms) {
    series_matrix m(c.states, terms);
    for (const step& s : c.steps) {
        if (s.wait_chance > 0) {
            std::array<cplx, 3> t = wait_terms(s, theta);
            for (int k = 0; k < terms; ++k)
                m.at(k, s.from, s.to) += s.chance * t[static_cast<std::size_t>(k)];
            continue;
        }
        cplx z = s.count == 0 ? cplx{1} : std::polar(1.0, theta * s.count);
        for (int k = 0; k < terms; ++k)
            m.at(k, s.from, s.to) += s.chance * s.carried[static_cast<std::size_t>(k)] * z;
    }
    return m;
}

series_matrix cut_step_matrix(const marked_chain& c, double cut_theta, double theta, int terms) {
    series_matrix m(c.states, terms);
    const cplx y = std::polar(1.0, cut_theta);
    for (const step& s : c.steps) {
        cplx z = s.count == 0 ? cplx{1} : std::polar(1.0, theta * s.count);
        if (s.wait_chance > 0)
            z *= s.wait_chance * y / (1.0 - (1 - s.wait_chance) * y);
        else if (s.cut != 0)
            z *= std::polar(1.0, cut_theta * s.cut);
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

std::array<cplx, 3> evaluate(const marked_chain& c, double theta, std::uint64_t n, int terms) {
    return contract(c, power(step_matrix(c, theta, terms), n), terms);
}

}  // namespace zetpa::theory_parts
