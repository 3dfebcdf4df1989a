#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/task_pool.h"
#include "summary/histogram.h"
#include "survey/seed_run.h"
#include "theory/theory.h"

namespace zetpa {

std::string_view figure_name(figure f);

/// The figure of one run; none for an average over no jackpot or no chain.
std::optional<double> figure_value(const seed_row& row, figure f);

/// How a figure is spread over the runs that have it.
struct figure_spread {
    std::size_t runs = 0;      // runs that have the figure
    std::size_t left_out = 0;  // runs that cannot have it
    double mean = 0;
    double deviation = 0;  // the population standard deviation
    double min = 0, max = 0;
    std::int32_t min_seed = 0, max_seed = 0;                     // the lowest seed among ties
    std::array<double, percentile_points.size()> percentiles{};  // nearest rank
};

/// The spread of `f` over `rows`, which are in seed order.
figure_spread spread_of(std::span<const seed_row> rows, figure f);

/// The index, in `n` sorted values (at least one), of nearest rank `percent`.
std::size_t rank_index(std::size_t n, int percent);

/// Where one run's figure stands among the runs that have it.
struct standing {
    std::size_t below = 0, equal = 0, above = 0;
};
standing standing_of(std::span<const seed_row> rows, figure f, double value);

/// What the summary says about the survey as a whole.
struct survey_heading {
    run_limits limits;
    std::int32_t first_seed = 0;
    std::int32_t seeds_asked = 0;  // the seeds of the whole survey
    bool partial = false;          // stopped early: `rows` hold the seeds from the first on
};

/// What the histograms show beside their bars: a truly random machine's chance of each
/// bin, for the jackpots and for the longest dry spell; empty where it is not at hand.
struct histogram_chances {
    bin_chance jackpots;
    bin_chance longest_dry_spell;
};

/// The chances of `theory` for the histograms' bins.
histogram_chances chances_of(const survey_theory& theory);

/// The summary of `rows` (in seed order, not empty): the tables, with `theory`'s row
/// under each figure's when given, `ranked`'s figures when given, a legend, and the
/// histograms of jackpots and of the longest dry spell per run in lines of `width`
/// columns at most. The figures' spreads and the overlap are worked out side by side on
/// `pool` when given.
std::string survey_summary(const survey_heading& heading, std::span<const seed_row> rows, int width,
                           const std::optional<seed_row>& ranked,
                           const histogram_chances& chances = {},
                           const survey_theory* theory = nullptr, task_pool* pool = nullptr);

/// The theory on its own: a line per figure with its name, a tab, and the mean, the
/// deviation and the seven percentiles separated by tabs, "-" where a value is not given.
std::string theory_lines(const survey_theory& theory);

}  // namespace zetpa
