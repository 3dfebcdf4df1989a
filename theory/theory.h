#pragma once

// What a truly random machine with zetpa's odds gives over one run at the survey's limits,
// worked out exactly rather than simulated: for every figure of a run its mean and
// population standard deviation, and for the count figures their whole law, from which
// the percentiles, the standing of a value and the expected share of a histogram's bin
// follow. Plain arithmetic only (no threads, no files, no platform calls), so that any
// front end can call it: limits in, numbers out.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "sim/run.h"

namespace zetpa {

/// The figures that the summary describes, one value per run, in the summary's order.
enum class figure {
    jackpots,
    average_dry_spell,
    kakuhen_entries,
    entry_rate,
    chains,
    average_chain_length,
    longest_chain,
    longest_dry_spell,
};
inline constexpr std::array all_figures = {
    figure::jackpots,        figure::average_dry_spell,
    figure::kakuhen_entries, figure::entry_rate,
    figure::chains,          figure::average_chain_length,
    figure::longest_chain,   figure::longest_dry_spell,
};

inline constexpr std::array<int, 7> percentile_points = {1, 5, 25, 50, 75, 95, 99};

/// The law of a figure over a range of values: chance[i] is P(X = value_of(i)). Outside
/// the range the chances are below 1e-18 in all.
struct figure_law {
    std::int64_t first = 0;      // the value of chance[0], for whole-number figures
    std::vector<double> values;  // the values themselves where they are not whole
    std::vector<double> chance;  // the chance of each value, adding up to 1
    double value_of(std::size_t i) const {
        return values.empty() ? static_cast<double>(first + static_cast<std::int64_t>(i))
                              : values[i];
    }
};

/// What the theory says of one figure; each part is empty where it is not worked out.
struct figure_theory {
    std::optional<double> mean;
    std::optional<double> deviation;  // the population standard deviation
    // For the count figures, and the average dry spell when the spin limit alone ends
    // the runs: the law over the runs that have the figure.
    std::optional<figure_law> law;
};

/// The theory of every figure at `limits`, indexed by figure. The averages are taken
/// over the runs that have them (at least one jackpot, at least one chain), as the
/// survey takes them.
struct survey_theory {
    std::array<figure_theory, all_figures.size()> figures;
    const figure_theory& operator[](figure f) const { return figures[static_cast<std::size_t>(f)]; }
};

/// Works out the theory at `limits`: a positive spin limit, a jackpot limit of 1 or more,
/// or both.
survey_theory theory_at(const run_limits& limits);

/// The nearest-rank percentiles of a law: for each point p, the smallest value v with
/// P(X <= v) >= p/100.
std::array<double, percentile_points.size()> law_percentiles(const figure_law& law);

/// Where `value` stands on a law: P(X < value) + P(X = value) / 2, from 0 to 1.
double law_standing(const figure_law& law, double value);

/// P(low <= X <= high) on a law: times the number of runs, a histogram bin's expected count.
double law_share(const figure_law& law, double low, double high);

}  // namespace zetpa
