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

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "theory/marked_chain.h"
#include "theory/series_matrix.h"
#include "theory/theory_parts.h"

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

/// The law of the count of `c` after n steps over low .. high, with E[Y; X = x] and
/// E[Y^2; X = x] / 2 when `terms` is 3. `variance` is the count's, for where its
/// transform falls off.
count_law law_of_count(const marked_chain& c, std::uint64_t n, std::int64_t low, std::int64_t high,
                       double variance, int terms, const theory_stop& stop);

/// The least power of two, 2 at least, that is not below `values`: the number of roots
/// that covers as many values of a count.
std::size_t covering(std::int64_t values);

/// The sum over x = lo .. lo + values - 1 of e^(-i theta x) at the m-th of `roots` roots
/// of unity, its angles reduced exactly in whole numbers.
struct range_sum {
    std::int64_t lo, values, roots;
    cplx operator()(std::int64_t m) const;
};

/// Sums over x = lo .. hi of P(X = x; ...) for an X within `within` but for a tail far
/// below double precision, from its transform E[e^(i theta X); ...] at theta = 2 pi m / L,
/// L a power of two covering `within`; the range's kernel is kept for the next sum.
class range_sums {
public:
    range_sums(window within, std::int64_t lo, std::int64_t hi, double variance);

    /// The sum, from value(theta) at m = 0, 1, ... in turn (so that a value may start from
    /// what it found at the root before). Past the angle where a law of the variance has
    /// fallen below e^-60, the first value below 1e-25 ends the sum: the transform falls
    /// off away from 0 and does not rise again.
    /// The first value of the range.
    std::int64_t first() const { return range_.lo; }

    template <typename Value>
    double sum(Value&& value, const theory_stop& stop) {
        if (range_.values <= 0) return 0;
        double total = 0;
        for (std::size_t m = 0; m <= size_ / 2; ++m) {
            stop_point(stop);
            const double theta = step_ * static_cast<double>(m);
            const cplx e = value(theta);
            total += (e * kernel(m)).real();
            if (theta > reach_ && std::norm(e) < 1e-50) break;
        }
        return total;
    }

private:
    /// The range's sum of e^(-i theta x) at the m-th root over L, doubled for the root's
    /// mirror image, L - m, whose term is the conjugate.
    cplx kernel(std::size_t m);

    std::size_t size_;
    double step_, reach_;
    range_sum range_;
    std::vector<cplx> kernel_;
};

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

/// The joint law of the cut (the sum of the steps' `cut` marks) and the count of `c` after
/// n steps over the windows `cut` and `count` (where they lie but for tails far below
/// double precision): visit(a, b, P(cut = a, count = b)) for each pair, the cut's values
/// in order, but for the cut's values of chance below 1e-17 (whose pairs are all below). One
/// transform in two variables at the roots in reach, as law_within_cut visits them, inverted a row
/// of the cut's values at a time; its work is that of both windows' powers of two, which the caller
/// bounds. The rows of roots, and then the cut's values, are taken side by side through
/// `spread`; the pairs are visited in order on the calling thread all the same.
using joint_visit = std::function<void(std::int64_t, std::int64_t, double)>;
void joint_law(const marked_chain& c, std::uint64_t n, window cut, window count,
               const theory_stop& stop, const theory_spread& spread, const joint_visit& visit);

}  // namespace zetpa::theory_parts
