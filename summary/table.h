#pragma once

// The summary as data: for each figure its spread over the runs, its percentiles, where
// the ranked run stands and what a truly random machine gives, worked out once. The
// console's text, the page and any other front end render this table; none of them
// reads a rendering back.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "summary/figures.h"
#include "summary/overlap.h"

namespace zetpa {

/// What the summary says about the survey as a whole.
struct survey_heading {
    run_limits limits;
    std::int32_t first_seed = 0;
    std::int32_t seeds_asked = 0;  // the seeds of the whole survey
    bool partial = false;          // stopped early: the rows hold the seeds from the first on
};

/// The parts of a summary that read every row: each figure's spread and percentiles and
/// the overlap of the runs' draws.
struct row_figures {
    std::array<figure_spread, all_figures.size()> spreads;
    std::array<figure_percentiles, all_figures.size()> percentiles;
    draw_overlap overlap;
};

/// The parts of `into` as tasks over `rows`: each fills its own part, none depends on
/// another or starts a thread, so they may run in any order on any threads. `rows` and
/// `into` must outlive them.
std::vector<std::function<void()>> row_figures_tasks(std::span<const seed_row> rows,
                                                     row_figures& into);

/// The parts made one after another on the calling thread.
row_figures row_figures_of(std::span<const seed_row> rows);

/// Where the ranked run's figure stands.
struct ranked_figure {
    double value = 0;                      // as zetpa shows it
    standing among_runs;                   // among the runs surveyed
    double percent = 0;                    // among_runs as a share, ties counted half
    std::optional<double> random_percent;  // on a truly random machine, where its law is known
    std::optional<double> random_equal;    // the chance there of the value itself, in percent
};

/// The theory's counterpart of a figure; each part empty where it is not worked out.
struct theory_figure {
    std::optional<double> mean, deviation;
    std::optional<figure_percentiles> percentiles;
    theory_gap gap = theory_gap::none;  // why a part is missing: the mean's reason, else the law's

    bool whole() const { return mean && deviation && percentiles; }
};

/// One figure of the summary.
struct figure_entry {
    figure f = figure::jackpots;
    figure_spread spread;
    figure_percentiles percentiles{};     // meaningful when spread.runs > 0
    std::optional<ranked_figure> ranked;  // when a run is ranked and has the figure
    std::optional<theory_figure> theory;  // when the theory is given
};

/// The whole summary as numbers.
struct survey_table {
    survey_heading heading;
    std::size_t runs = 0;  // the rows summed up; with none, the table is its heading alone
    std::optional<std::int32_t> ranked_seed;
    bool has_theory = false;
    // Without the theory, why: a signal that stopped it (theory_gap::stopped), or none.
    theory_gap theory_missing = theory_gap::none;
    std::array<figure_entry, all_figures.size()> figures;
    draw_overlap overlap;

    const figure_entry& operator[](figure f) const { return figures[static_cast<std::size_t>(f)]; }
    /// The share of the draws read that more than one run reads, in percent.
    double shared_percent() const;
};

/// The table of `rows` (in seed order, possibly none) from their `parts`, with `ranked`'s
/// standings and `theory`'s counterparts when given.
survey_table table_of(const survey_heading& heading, std::span<const seed_row> rows,
                      const row_figures& parts, const std::optional<seed_row>& ranked,
                      const survey_theory* theory);

/// The same with the parts made on the calling thread.
survey_table table_of(const survey_heading& heading, std::span<const seed_row> rows,
                      const std::optional<seed_row>& ranked, const survey_theory* theory);

}  // namespace zetpa
