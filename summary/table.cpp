/*
 * Builds the summary's numbers in two stages. The first reads every row for spreads, percentiles
 * and draw overlap, as separate tasks or all in turn on the calling thread. The second joins those
 * parts with the ranked run's standings and the theory's values into one table. The parts must be
 * finished, and come from the same rows, before the table is put together.
 */
#include "summary/table.h"

namespace zetpa {

std::vector<std::function<void()>> row_figures_tasks(std::span<const seed_row> rows,
                                                     row_figures& into) {
    // On one core the eight spreads, the eight percentiles and the overlap each take a
    // few milliseconds for every seed, after the runs have ended: worth a thread each.
    std::vector<std::function<void()>> tasks;
    for (figure f : all_figures) {
        auto i = static_cast<std::size_t>(f);
        // The figure's enum value is its slot, so each task writes an element no other task
        // touches.
        tasks.emplace_back([&into, rows, f, i] { into.spreads[i] = spread_of(rows, f); });
        tasks.emplace_back([&into, rows, f, i] { into.percentiles[i] = percentiles_of(rows, f); });
    }
    tasks.emplace_back([&into, rows] { into.overlap = overlap_of(rows); });
    return tasks;
}

row_figures row_figures_of(std::span<const seed_row> rows) {
    row_figures parts;
    for (const std::function<void()>& task : row_figures_tasks(rows, parts)) task();
    return parts;
}

double survey_table::shared_percent() const {
    // With no draws read the share is 0 rather than 0 / 0. Otherwise 1000 shared of 2^32 read
    // gives about 0.00002.
    if (overlap.read == 0) return 0;
    return static_cast<double>(overlap.shared) * 100 / static_cast<double>(overlap.read);
}

namespace {

theory_figure theory_of(const figure_theory& t) {
    theory_figure out{t.mean, t.deviation, std::nullopt};
    if (t.law) out.percentiles = law_percentiles(*t.law);
    out.gap = t.moments_gap != theory_gap::none ? t.moments_gap : t.law_gap;
    return out;
}

std::optional<ranked_figure> ranked_of(std::span<const seed_row> rows, const seed_row& ranked,
                                       figure f, const survey_theory* theory) {
    std::optional<double> v = figure_value(ranked, f);
    // A run without the figure, such as an entry rate with no jackpot, gets no standing at all.
    if (!v) return std::nullopt;
    ranked_figure r;
    r.value = *v;
    r.among_runs = standing_of(rows, f, *v);
    // Two runs below, three equal and one above give (2 + 1.5) / 6, or 58.3%.
    r.percent = r.among_runs.percent();
    if (theory) {
        r.random_percent = random_standing((*theory)[f], ranked, f);
        r.random_equal = random_chance_of_value((*theory)[f], ranked, f);
    }
    return r;
}

}  // namespace

survey_table table_of(const survey_heading& heading, std::span<const seed_row> rows,
                      const row_figures& parts, const std::optional<seed_row>& ranked,
                      const survey_theory* theory) {
    survey_table t;
    t.heading = heading;
    t.runs = rows.size();
    if (ranked) t.ranked_seed = ranked->seed;
    t.has_theory = theory != nullptr;
    t.overlap = parts.overlap;
    for (figure f : all_figures) {
        auto i = static_cast<std::size_t>(f);
        figure_entry& e = t.figures[i];
        e.f = f;
        e.spread = parts.spreads[i];
        e.percentiles = parts.percentiles[i];
        // With no rows there is nothing to stand among, so the entry stays empty though
        // ranked_seed is set.
        if (ranked && !rows.empty()) e.ranked = ranked_of(rows, *ranked, f, theory);
        if (theory) e.theory = theory_of((*theory)[f]);
    }
    return t;
}

survey_table table_of(const survey_heading& heading, std::span<const seed_row> rows,
                      const std::optional<seed_row>& ranked, const survey_theory* theory) {
    return table_of(heading, rows, row_figures_of(rows), ranked, theory);
}

}  // namespace zetpa
