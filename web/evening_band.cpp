// A truly random machine's jackpots over a number of spins, for the page's picture of an
// evening: the 5%, 50% and 95% points of their exact law, the band that the evening's
// jackpots so far are drawn against, and where a count stands on that law. The page asks
// for it from a worker of its own, off the run's thread and the page's.

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <utility>

#include "theory/theory.h"

namespace {

constexpr std::size_t point_index(int percent) {
    return static_cast<std::size_t>(
        std::find(zetpa::percentile_points.begin(), zetpa::percentile_points.end(), percent) -
        zetpa::percentile_points.begin());
}
static_assert(point_index(95) < zetpa::percentile_points.size());

}  // namespace

/// For the jackpots of a run of `spins` spins (1 or more) on a truly random machine: their
/// nearest-rank 5%, 50% and 95% points, and where `value` stands, P(X < value) + P(X =
/// value) / 2, as the survey's standings are taken; four doubles, valid to the next call,
/// not numbers where the law is not worked out.
extern "C" EMSCRIPTEN_KEEPALIVE const double* zetpa_jackpot_band(std::int32_t spins, double value) {
    using namespace zetpa;
    static std::array<double, 4> out;
    out.fill(std::nan(""));
    if (spins < 1) return out.data();
    // The page asks for a count's band while the run goes and again, with the evening's
    // count, at its end: the latest law is kept for that.
    static std::optional<std::pair<std::int32_t, std::optional<figure_law>>> latest;
    if (!latest || latest->first != spins) {
        // Only the theory's part that holds the jackpots, the rest being no use here. A law
        // that the module cannot work out (its memory) is none: the page draws without it.
        survey_theory theory;
        try {
            work_out(plan_theory({spins, -1}), theory_part::jackpots, theory);
        } catch (const std::exception&) {
            return out.data();
        }
        latest.emplace(spins, std::move(theory[figure::jackpots].law));
    }
    const std::optional<figure_law>& law = latest->second;
    if (!law) return out.data();
    const auto p = law_percentiles(*law);
    out = {p[point_index(5)], p[point_index(50)], p[point_index(95)], law_standing(*law, value)};
    return out.data();
}
