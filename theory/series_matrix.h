#pragma once

// The step matrices of a marked chain at a point of the unit circle, as truncated series
// in s of complex matrices, and their powers: u A(e^(i theta))^n v is the transform of
// the count after n steps, term by term E[e^(i theta X)], E[Y e^(i theta X)] and
// E[Y^2 e^(i theta X)] / 2.
//
// The powers are formed by repeated squaring in double precision: each squaring at most
// doubles the relative error before it and adds one rounding, so the n-th power is within
// about 2 n 2^-53 relative of the true one (5e-7 at n = 2^31, 2e-11 at 100000 spins), at
// every root alike.

#include <array>
#include <cassert>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "theory/marked_chain.h"

namespace zetpa::theory_parts {

using cplx = std::complex<double>;

/// A matrix of truncated series: a[k] is the matrix of the s^k terms.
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

/// A(e^(i theta)) with `terms` terms of the series.
series_matrix step_matrix(const marked_chain& c, double theta, int terms);

/// The step matrix in two variables: the count at e^(i theta), the cut at e^(i cut_theta)
/// (the spins of a wait, or a step's own cut).
series_matrix cut_step_matrix(const marked_chain& c, double cut_theta, double theta, int terms);

/// base^n, n at least 1.
series_matrix power(const series_matrix& base, std::uint64_t n);

/// u P v, term by term.
std::array<cplx, 3> contract(const marked_chain& c, const series_matrix& p, int terms);

/// Room for the squarings of a power. A loop that takes many powers keeps one and hands it
/// to each: one allocation for all of them, where threads side by side would otherwise
/// wait on the heap's lock for one at every power.
using squarings = std::vector<series_matrix>;

/// u base^n v, term by term, n at least 1: through base's dominant eigenvalue once a power
/// of it has only that one left to double precision, else by repeated squaring; with the
/// squarings in `room`, or in room of its own.
std::array<cplx, 3> power_transform(const marked_chain& c, const series_matrix& base,
                                    std::uint64_t n, int terms, squarings& room);
std::array<cplx, 3> power_transform(const marked_chain& c, const series_matrix& base,
                                    std::uint64_t n, int terms);

/// u A(e^(i theta))^n v, term by term; with the squarings in `room`, or in room of its own.
std::array<cplx, 3> evaluate(const marked_chain& c, double theta, std::uint64_t n, int terms,
                             squarings& room);
std::array<cplx, 3> evaluate(const marked_chain& c, double theta, std::uint64_t n, int terms);

}  // namespace zetpa::theory_parts
