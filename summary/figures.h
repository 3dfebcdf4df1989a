#pragma once

// The figures of the runs as numbers: each run's value of a figure, and the parts of a
// summary that read every row (the spreads, the percentiles, the standings). Each is a
// plain function of the rows that starts no thread, so that whoever runs the survey can
// make them side by side on its own threads.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "summary/language.h"
#include "survey/seed_run.h"
#include "theory/theory.h"

namespace zetpa {

/// The figure's name as the tables show it, such as "average dry spell".
std::string_view figure_name(figure f);
std::string_view figure_name(figure f, language lang);

/// The names of `figures` as a sentence lists them: "a, b and c", or in Japanese "a、b、c".
std::string names_of(std::span<const figure> figures, language lang);

/// A figure that the theory leaves without a value, and why.
struct missing_theory {
    figure f;
    theory_gap why;
};

/// The legend's line on the figures a truly random machine's theory leaves out at these
/// limits, each with the reason, as "-: not worked out for a truly random machine at these
/// limits: longest dry spell (too costly here)"; empty for none.
std::string missing_theory_text(std::span<const missing_theory> missing, language lang);

/// The figure's name as data, such as "average_dry_spell": one word, for the page and files.
std::string_view figure_key(figure f);

/// Whether the figure's values are whole numbers (counts), not quotients.
bool is_count(figure f);

/// The decimals a quotient figure is shown with: 4 for the entry rate, 2 for the others.
int decimals_of(figure f);

/// A value of `f` as the tables show it, rounded as zetpa's report rounds (an exact half
/// up): whole when `whole`, with the figure's decimals otherwise (a count's mean and
/// deviation included), so that a run's figures show the digits that zetpa shows for it.
std::string format_figure(figure f, double value, bool whole);

/// The figure of one run; none for an average over no jackpot or no chain. The average dry
/// spell is zetpa's: the quotient passed through single precision, as its report does.
std::optional<double> figure_value(const seed_row& row, figure f);

/// How a figure is spread over the runs that have it.
struct figure_spread {
    std::size_t runs = 0;      // runs that have the figure
    std::size_t left_out = 0;  // runs that cannot have it
    double mean = 0;
    double deviation = 0;  // the population standard deviation
    double min = 0, max = 0;
    std::int32_t min_seed = 0, max_seed = 0;  // the lowest seed among ties
};

/// The spread of `f` over `rows`, which are in seed order.
figure_spread spread_of(std::span<const seed_row> rows, figure f);

/// Nearest-rank percentiles at `percentile_points`.
using figure_percentiles = std::array<double, percentile_points.size()>;

/// The percentiles of `f` over the runs of `rows` that have it; zeros when none has.
figure_percentiles percentiles_of(std::span<const seed_row> rows, figure f);

/// The index, in `n` sorted values (at least one), of nearest rank `percent`.
std::size_t rank_index(std::size_t n, int percent);

/// Where one run's figure stands among the runs that have it.
struct standing {
    std::size_t below = 0, equal = 0, above = 0;

    std::size_t runs() const { return below + equal + above; }
    /// The share of the runs below, those equal counted half, in percent; 0 without runs.
    double percent() const;
};
standing standing_of(std::span<const seed_row> rows, figure f, double value);

/// Where `ranked`'s figure stands on a truly random machine by `theory`'s law, in percent
/// (those equal counted half); none without the law or the figure.
std::optional<double> random_standing(const figure_theory& theory, const seed_row& ranked,
                                      figure f);

/// The chance, in percent, that a truly random machine's run has `ranked`'s value of the
/// figure; none without the law or the figure.
std::optional<double> random_chance_of_value(const figure_theory& theory, const seed_row& ranked,
                                             figure f);

}  // namespace zetpa
