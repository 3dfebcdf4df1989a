#pragma once

// The laws of counts from their transforms: u A(z)^n v evaluated at the L-th roots of
// unity and inverted by one FFT gives P(X = x) for x mod L, exact once L covers all
// values of X but a tail far below double precision. Carrying a second quantity Y as a
// truncated series in s (the steps weighted by e^(s y)) gives E[Y; X = x] and
// E[Y^2; X = x] the same way, and with them the averages over runs: an entry rate is
// K/J, so E[K/J] = sum over j of E[K; J = j] / j.
//
// Error bounds. Each root's power is within about 2 n 2^-53 relative of the true one
// (series_matrix.h); the FFT adds log2(L) roundings of the largest term. Roots where the
// power is below 1e-40 of its value at 1 are left out (they are zero to that bound: the
// power falls off as exp(-var theta^2 / 2) and does not rise again for a law without
// period). So at 2^31 spins the averages' means are within 1e-4 (the average dry spell,
// near 205), 3e-6 (the average chain length) and 2e-7 (the entry rate) of the true
// values, below half the last digit shown, and their deviations, summed about the mean
// so that nothing cancels, within a relative 1e-6; at 100000 spins all of it is 1e-10 or
// less.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "theory/marked_chain.h"
#include "theory/theory.h"

namespace zetpa::theory_parts {

/// A range of values, both ends included.
struct window {
    std::int64_t low, high;
};

/// The law of a count over the values first .. first + L - 1, with E[Y; X = x] and
/// E[Y^2; X = x] / 2 when it was worked out with 3 terms.
struct count_law {
    std::int64_t first = 0;
    std::vector<double> chance, y1, y2;
};

/// The least power of two, 2 at least, that is not below `values`: the number of roots
/// that covers as many values of a count.
std::size_t covering(std::int64_t values);

/// The law of the count of `c` after n steps over low .. high, with E[Y; X = x] and
/// E[Y^2; X = x] / 2 when `terms` is 3. `variance` is the count's, for where its
/// transform falls off.
count_law law_of_count(const marked_chain& c, std::uint64_t n, std::int64_t low, std::int64_t high,
                       double variance, int terms, const theory_stop& stop);

/// Each term of u A^n v summed over the values of X from `low` to `cut` alone, where X
/// lies within low .. high but a tail far below double precision.
std::array<double, 3> sum_up_to(const marked_chain& c, std::uint64_t n, std::int64_t low,
                                std::int64_t high, std::int64_t cut, double variance, int terms,
                                const theory_stop& stop);

/// The law of the count of `c` after n steps (with E[Y; X = x] and E[Y^2; X = x] / 2 when
/// `terms` is 3) over the runs whose cut lies in lo .. hi alone. The cut lies in `cut`
/// and the count in `count` but for tails far below double precision.
count_law law_within_cut(const marked_chain& c, std::uint64_t n, window cut, std::int64_t lo,
                         std::int64_t hi, window count, int terms, const theory_stop& stop);

}  // namespace zetpa::theory_parts
