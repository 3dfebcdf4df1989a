#include "theory/transforms.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "theory/series_matrix.h"
#include "theory/theory_parts.h"

namespace zetpa::theory_parts {
namespace {

/// The twiddles of an FFT of a power-of-two length: for each stage's length len from 2
/// up, e^(-2 pi i k / len) for k below len / 2, each from its own angle (not by repeated
/// products: no drift). Worked out once for the many FFTs of a joint law.
std::vector<cplx> twiddles_of(std::size_t n) {
    std::vector<cplx> w;
    w.reserve(n);
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const double angle = -2 * std::numbers::pi / static_cast<double>(len);
        for (std::size_t k = 0; k < len / 2; ++k)
            w.push_back(std::polar(1.0, angle * static_cast<double>(k)));
    }
    return w;
}

/// In place, of a power-of-two length: out[k] = sum over j of in[j] e^(-2 pi i j k / L),
/// with the twiddles of that length.
void fft(std::vector<cplx>& v, const std::vector<cplx>& twiddles) {
    const std::size_t n = v.size();
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(v[i], v[j]);
    }
    const cplx* stage = twiddles.data();
    for (std::size_t len = 2; len <= n; stage += len / 2, len <<= 1)
        for (std::size_t i = 0; i < n; i += len)
            for (std::size_t k = 0; k < len / 2; ++k) {
                cplx a = v[i + k], b = v[i + k + len / 2] * stage[k];
                v[i + k] = a + b;
                v[i + k + len / 2] = a - b;
            }
}

void fft(std::vector<cplx>& v) { fft(v, twiddles_of(v.size())); }

/// A transform's terms at the roots of unity, for the inverse FFT.
struct root_values {
    std::array<std::vector<cplx>, 3> f;
    int terms;
    root_values(std::size_t size, int t) : terms(t) {
        for (int k = 0; k < terms; ++k) f[static_cast<std::size_t>(k)].assign(size, 0);
    }
    /// The value at the m-th root; the root's mirror image, size - m, takes the conjugate.
    void set(std::size_t m, const std::array<cplx, 3>& e) {
        for (int k = 0; k < terms; ++k) {
            std::vector<cplx>& v = f[static_cast<std::size_t>(k)];
            v[m] = e[static_cast<std::size_t>(k)];
            if (m != 0 && m != v.size() - m)
                v[v.size() - m] = std::conj(e[static_cast<std::size_t>(k)]);
        }
    }
    /// The count's law over low .. high, by the inverse FFT of each term.
    count_law read_out(std::int64_t low, std::int64_t high) {
        count_law out;
        out.first = low;
        std::array<std::vector<double>*, 3> into = {&out.chance, &out.y1, &out.y2};
        for (int k = 0; k < terms; ++k) {
            std::vector<cplx>& v = f[static_cast<std::size_t>(k)];
            fft(v);
            const auto size = static_cast<std::int64_t>(v.size());
            std::vector<double>& r = *into[static_cast<std::size_t>(k)];
            r.resize(static_cast<std::size_t>(high - low + 1));
            for (std::int64_t x = low; x <= high; ++x)
                r[static_cast<std::size_t>(x - low)] =
                    v[static_cast<std::size_t>(((x % size) + size) % size)].real() /
                    static_cast<double>(size);
        }
        // A chance below zero is rounding around a true zero.
        for (double& p : out.chance) p = std::max(p, 0.0);
        return out;
    }
};

/// Past this angle a law of this variance has fallen below e^-90 at every root.
double reach_of(double variance) { return std::sqrt(180 / std::max(variance, 1e-300)); }

}  // namespace

cplx range_sum::operator()(std::int64_t m) const {
    const double step = 2 * std::numbers::pi / static_cast<double>(roots);
    std::int64_t r = ((m % roots) + roots) % roots;
    if (r == 0) return static_cast<double>(values);
    auto angle = [&](std::int64_t x) {
        return step * static_cast<double>((r * (((x % roots) + roots) % roots)) % roots);
    };
    return std::polar(1.0, -angle(lo)) * (1.0 - std::polar(1.0, -angle(values))) /
           (1.0 - std::polar(1.0, -step * static_cast<double>(r)));
}

range_sums::range_sums(window within, std::int64_t lo, std::int64_t hi, double variance)
    : size_(covering(within.high - within.low + 1)),
      step_(2 * std::numbers::pi / static_cast<double>(size_)),
      reach_(std::sqrt(120 / std::max(variance, 1e-300))),
      range_{lo, hi - lo + 1, static_cast<std::int64_t>(size_)} {}

cplx range_sums::kernel(std::size_t m) {
    while (kernel_.size() <= m) {
        const std::size_t k = kernel_.size();
        const double twice = k == 0 || k == size_ / 2 ? 1 : 2;
        kernel_.push_back(range_(static_cast<std::int64_t>(k)) * twice /
                          static_cast<double>(size_));
    }
    return kernel_[m];
}

std::size_t covering(std::int64_t values) {
    std::size_t size = 2;
    while (static_cast<std::int64_t>(size) < values) size *= 2;
    return size;
}

count_law law_of_count(const marked_chain& c, std::uint64_t n, std::int64_t low, std::int64_t high,
                       double variance, int terms, const theory_stop& stop) {
    const std::size_t size = covering(high - low + 1);
    root_values roots(size, terms);
    const double full = 2 * std::numbers::pi / static_cast<double>(size);
    const double reach = reach_of(variance);
    squarings room;
    for (std::size_t m = 0; m <= size / 2; ++m) {
        stop_point(stop);
        double theta = full * static_cast<double>(m);
        std::array<cplx, 3> e = evaluate(c, theta, n, terms, room);
        roots.set(m, e);
        if (theta > reach && std::abs(e[0]) < 1e-40) break;
    }
    return roots.read_out(low, high);
}

// The sum over the roots of the terms times sum over x = low .. cut of e^(-i theta x),
// with no FFT.
std::array<double, 3> sum_up_to(const marked_chain& c, std::uint64_t n, std::int64_t low,
                                std::int64_t high, std::int64_t cut, double variance, int terms,
                                const theory_stop& stop) {
    const std::size_t size = covering(high - low + 1);
    const double full = 2 * std::numbers::pi / static_cast<double>(size);
    const double reach = reach_of(variance);
    const auto count = static_cast<double>(cut - low + 1);
    std::array<double, 3> out{};
    squarings room;
    for (std::size_t m = 0; m <= size / 2; ++m) {
        stop_point(stop);
        double theta = full * static_cast<double>(m);
        std::array<cplx, 3> e = evaluate(c, theta, n, terms, room);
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

// ---- the law of a count over the runs whose cut lies in a range ----------------------
//
// A transform in two variables, summed over the cut's roots against the range's own sum
// of roots (as sum_up_to does) and inverted over the count's roots by one FFT. Only the
// roots where the transform is in reach are visited: along each row of the count's roots,
// outward from the ridge of a Gaussian fitted to the transform's first roots, until past
// its reach and below 1e-25; and rows until the same holds for a whole row (the transform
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

namespace {

// A root whose transform is below this, past the reach, is left out with all beyond it.
constexpr double left_out = 1e-25;

/// The two-variable transform of a chain at the cut's m1-th root and the count's angle.
struct cut_transform {
    const marked_chain& c;
    std::uint64_t n;
    int terms;
    double s1, s2;  // the angles between neighbouring roots of the cut and of the count
    std::array<cplx, 3> at(std::int64_t m1, double theta2, squarings& room) const {
        return power_transform(c, cut_step_matrix(c, s1 * static_cast<double>(m1), theta2, terms),
                               n, terms, room);
    }
    std::array<cplx, 3> at(std::int64_t m1, double theta2) const {
        squarings room;
        return at(m1, theta2, room);
    }
};

/// A Gaussian fitted to the transform's first roots: the variances of cut and count and
/// their covariance give the ridge's slope and how far each variable's roots reach (to
/// where the Gaussian falls below e^(-depth / 2)), and below what a root is left out.
struct ridge_fit {
    double slope, reach1, reach2, left_out;
};

/// The sums over a cut go to 1e-25, below 1e-19 in all for any L1 up to 2^20; a joint
/// law's cells, kept from 1e-16 on, need only 1e-17 (each cell is the sum over the roots
/// over L1 L2, so those left out add less than 1e-17 to it).
struct ridge_depth {
    double depth, left_out;
};
constexpr ridge_depth for_cut_sums{120, left_out}, for_joint_laws{80, 1e-17};

ridge_fit fit_ridge(const cut_transform& t, ridge_depth d = for_cut_sums) {
    auto spread = [](cplx e, double angle) {
        return -2 * std::log(std::max(std::abs(e), 1e-300)) / (angle * angle);
    };
    const double s1 = t.s1, s2 = t.s2;
    const double v1 = std::max(spread(t.at(1, 0)[0], s1), 1e-300);
    const double v2 = std::max(spread(t.at(0, s2)[0], s2), 1e-300);
    const double both = -2 * std::log(std::max(std::abs(t.at(1, s2)[0]), 1e-300));
    const double cov = (both - v1 * s1 * s1 - v2 * s2 * s2) / (2 * s1 * s2);
    const double slope = cov / v1;
    return {slope, std::sqrt(d.depth / v1),
            std::sqrt(d.depth / std::max(v2 - cov * slope, 1e-6 * v2)), d.left_out};
}

/// One row of the count's roots, the cut's outward from the ridge both ways until past its
/// reach and below 1e-25: `visit(m1, transform)` at each; the largest |transform| met.
template <typename Visit>
double walk_row(const cut_transform& t, const ridge_fit& fit, std::int64_t roots, double theta2,
                const theory_stop& stop, Visit visit) {
    const double ridge = -fit.slope * theta2;
    const auto centre = static_cast<std::int64_t>(std::llround(ridge / t.s1));
    double top = 0;
    squarings room;
    for (int dir : {1, -1})
        for (std::int64_t i = dir > 0 ? 0 : 1; dir > 0 ? i <= roots / 2 : i < roots / 2; ++i) {
            stop_point(stop);
            std::int64_t m1 = centre + dir * i;
            std::array<cplx, 3> e = t.at(m1, theta2, room);
            visit(m1, e);
            top = std::max(top, std::abs(e[0]));
            if (std::abs(t.s1 * static_cast<double>(m1) - ridge) > fit.reach1 &&
                std::abs(e[0]) < fit.left_out)
                break;
        }
    return top;
}

/// One row of the count's roots summed over the cut's against the range's sum; `top` is
/// the largest |transform| met.
struct row_sum {
    std::array<cplx, 3> sum{};
    double top = 0;
};

row_sum sum_row(const cut_transform& t, const ridge_fit& fit, const range_sum& h, double theta2,
                const theory_stop& stop) {
    row_sum row;
    row.top =
        walk_row(t, fit, h.roots, theta2, stop, [&](std::int64_t m1, const std::array<cplx, 3>& e) {
            cplx hm = h(m1);
            for (int k = 0; k < t.terms; ++k)
                row.sum[static_cast<std::size_t>(k)] += e[static_cast<std::size_t>(k)] * hm;
        });
    return row;
}

std::size_t wrapped(std::int64_t x, std::size_t size) {
    const auto l = static_cast<std::int64_t>(size);
    return static_cast<std::size_t>(((x % l) + l) % l);
}

}  // namespace

count_law law_within_cut(const marked_chain& c, std::uint64_t n, window cut, std::int64_t lo,
                         std::int64_t hi, window count, int terms, const theory_stop& stop) {
    const std::size_t l1 = covering(cut.high - cut.low + 1);
    const std::size_t l2 = covering(count.high - count.low + 1);
    const cut_transform t{c, n, terms, 2 * std::numbers::pi / static_cast<double>(l1),
                          2 * std::numbers::pi / static_cast<double>(l2)};
    const ridge_fit fit = fit_ridge(t);
    const range_sum h{lo, hi - lo + 1, static_cast<std::int64_t>(l1)};
    root_values roots(l2, terms);
    for (std::size_t m2 = 0; m2 <= l2 / 2; ++m2) {
        const double theta2 = t.s2 * static_cast<double>(m2);
        row_sum row = sum_row(t, fit, h, theta2, stop);
        std::array<cplx, 3> v{};
        for (int k = 0; k < terms; ++k)
            v[static_cast<std::size_t>(k)] =
                row.sum[static_cast<std::size_t>(k)] / static_cast<double>(l1);
        roots.set(m2, v);
        if (theta2 > fit.reach2 && row.top < fit.left_out) break;
    }
    return roots.read_out(count.low, count.high);
}

namespace {

// The rows of the count's roots past its reach, walked this many side by side at a time:
// the first whose roots all fall below left_out is the last, and the rest of its batch
// is dropped.
constexpr std::size_t rows_past_reach = 8;
// The joint law's cells worked out side by side at a time before they are visited in
// order: 512 KB of them.
constexpr std::size_t cells_at_a_time = std::size_t{1} << 16;

/// The roots in reach of one row of the count's roots, in the order walk_row visits them:
/// from the ridge's root rightwards, then leftwards.
struct row_of_roots {
    std::size_t m2 = 0;
    std::int64_t centre = 0;  // the ridge's root
    std::size_t right = 0;    // the values from the ridge's root rightwards, which come first
    std::vector<cplx> values;
    double top = 0;  // the largest |transform| met
};

row_of_roots walk_joint_row(const cut_transform& t, const ridge_fit& fit, std::size_t l1,
                            std::size_t m2, const theory_stop& stop) {
    row_of_roots row;
    row.m2 = m2;
    bool first = true;
    row.top = walk_row(t, fit, static_cast<std::int64_t>(l1), t.s2 * static_cast<double>(m2), stop,
                       [&](std::int64_t m1, const std::array<cplx, 3>& e) {
                           if (first) row.centre = m1, first = false;
                           if (m1 >= row.centre) ++row.right;
                           row.values.push_back(e[0]);
                       });
    // Only the values are kept, each row's exactly: the survey may have little room left.
    row.values.shrink_to_fit();
    return row;
}

/// The rows of roots in reach, of half the count's circle (the other half is their
/// conjugates), from m2 = 0 up to the first past the count's reach whose roots all fall
/// below left_out. The rows up to the reach cannot be the last: they are walked side by
/// side at once, those past it a few at a time.
std::vector<row_of_roots> rows_in_reach(const cut_transform& t, const ridge_fit& fit,
                                        std::size_t l1, std::size_t l2, const theory_stop& stop,
                                        const theory_spread& spread) {
    const std::size_t half = l2 / 2 + 1;
    auto past_reach = [&](std::size_t m2) { return t.s2 * static_cast<double>(m2) > fit.reach2; };
    std::size_t within = 0;
    while (within < half && !past_reach(within)) ++within;
    std::vector<row_of_roots> rows;
    for (std::size_t from = 0; from < half;) {
        const std::size_t to = from < within ? within : std::min(from + rows_past_reach, half);
        std::vector<row_of_roots> batch(to - from);
        spread(batch.size(),
               [&](std::size_t i) { batch[i] = walk_joint_row(t, fit, l1, from + i, stop); });
        for (row_of_roots& r : batch) {
            const bool last = past_reach(r.m2) && r.top < fit.left_out;
            rows.push_back(std::move(r));
            if (last) return rows;
        }
        from = to;
    }
    return rows;
}

/// The joint law's cells of one value of the cut at a time, from the rows of roots: the
/// sum over the cut's roots of each row, then one FFT over the count's roots.
class joint_cells {
public:
    joint_cells(std::vector<row_of_roots> rows, std::size_t l1, std::size_t l2, window count)
        : rows_(std::move(rows)),
          l1_(l1),
          l2_(l2),
          count_(count),
          scale_(static_cast<double>(l1) * static_cast<double>(l2)),
          turn_(l1),
          twiddles_(twiddles_of(l2)) {
        for (std::size_t k = 0; k < l1; ++k)
            turn_[k] = std::polar(
                1.0, -2 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(l1));
    }

    /// P(cut = a, count = b) for b over the count's window, into `out`; false, with nothing
    /// written, where the row's marginal chance (its sum, from the count's root 0 alone) is
    /// below 1e-17, which no cell of it is above. Safe from several threads at once.
    bool cells(std::int64_t a, double* out, const theory_stop& stop) const {
        stop_point(stop);
        const std::size_t x1 = wrapped(a, l1_);
        double marginal = 0;
        if (!rows_.empty() && rows_.front().m2 == 0)
            add_row(rows_.front(), x1, [&](cplx v) { marginal += v.real(); });
        if (marginal / static_cast<double>(l1_) < 1e-17) return false;
        std::vector<cplx> row(l2_);
        for (const row_of_roots& r : rows_) {
            const std::size_t m2 = r.m2;
            const bool mirrored = m2 != 0 && m2 != l2_ - m2;
            add_row(r, x1, [&](cplx v) {
                row[m2] += v;
                if (mirrored) row[l2_ - m2] += std::conj(v);
            });
        }
        fft(row, twiddles_);
        for (std::int64_t b = count_.low; b <= count_.high; ++b)
            out[b - count_.low] = std::max(row[wrapped(b, l2_)].real() / scale_, 0.0);
        return true;
    }

private:
    /// Each root of `r` times its twiddle for the value x1 of the cut, m1 from the ridge's
    /// root rightwards and then leftwards: the twiddle's index steps by x1 (mod l1).
    template <typename Add>
    void add_row(const row_of_roots& r, std::size_t x1, Add add) const {
        const std::size_t start = wrapped(r.centre, l1_) * x1 % l1_;
        const cplx* value = r.values.data();
        const cplx* const middle = value + r.right;
        const cplx* const end = value + r.values.size();
        for (std::size_t at = start; value != middle; ++value, at = (at + x1) % l1_)
            add(*value * turn_[at]);
        for (std::size_t at = (start + l1_ - x1) % l1_; value != end;
             ++value, at = (at + l1_ - x1) % l1_)
            add(*value * turn_[at]);
    }

    std::vector<row_of_roots> rows_;
    std::size_t l1_, l2_;
    window count_;
    double scale_;
    std::vector<cplx> turn_;  // e^(-2 pi i k / l1)
    std::vector<cplx> twiddles_;
};

}  // namespace

void joint_law(const marked_chain& c, std::uint64_t n, window cut, window count,
               const theory_stop& stop, const theory_spread& spread, const joint_visit& visit) {
    const std::size_t l1 = covering(cut.high - cut.low + 1);
    const std::size_t l2 = covering(count.high - count.low + 1);
    const cut_transform t{c, n, 1, 2 * std::numbers::pi / static_cast<double>(l1),
                          2 * std::numbers::pi / static_cast<double>(l2)};
    const ridge_fit fit = fit_ridge(t, for_joint_laws);
    const joint_cells law(rows_in_reach(t, fit, l1, l2, stop, spread), l1, l2, count);
    // The cut's values a batch at a time, their cells side by side and then visited in
    // order, so that a batch of cells is all that is ever kept.
    const auto width = static_cast<std::size_t>(count.high - count.low + 1);
    const auto values = static_cast<std::size_t>(cut.high - cut.low + 1);
    const std::size_t at_a_time =
        std::min(std::max<std::size_t>(cells_at_a_time / width, 1), values);
    std::vector<double> cells(at_a_time * width);
    std::vector<char> kept(at_a_time);
    for (std::size_t from = 0; from < values; from += at_a_time) {
        const std::size_t batch = std::min(at_a_time, values - from);
        const std::int64_t first = cut.low + static_cast<std::int64_t>(from);
        spread(batch, [&](std::size_t i) {
            kept[i] = law.cells(first + static_cast<std::int64_t>(i), &cells[i * width], stop);
        });
        for (std::size_t i = 0; i < batch; ++i) {
            if (!kept[i]) continue;
            const double* p = &cells[i * width];
            for (std::int64_t b = count.low; b <= count.high; ++b)
                visit(first + static_cast<std::int64_t>(i), b, p[b - count.low]);
        }
    }
}

}  // namespace zetpa::theory_parts
