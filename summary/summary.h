#pragma once

// The summary as zetpa-survey prints it: the table of figures rendered as text, with the
// histograms of the rows.

#include <optional>
#include <span>
#include <string>

#include "summary/histogram.h"
#include "summary/language.h"
#include "summary/table.h"

namespace zetpa {

/// What the histograms show beside their bars: a truly random machine's chance of each
/// bin, for the jackpots and for the longest dry spell; empty where it is not at hand.
struct histogram_chances {
    bin_chance jackpots;
    bin_chance longest_dry_spell;
};

/// The chances of `theory` for the histograms' bins.
histogram_chances chances_of(const survey_theory& theory);

/// The summary's first line, without its line feed: which runs of which seeds it sums up,
/// `runs` of them, at which limits, and whether the survey was stopped early.
std::string heading_text(const survey_heading& heading, std::size_t runs,
                         language lang = language::english);

/// The text of `table`, made of `rows` (in seed order; none when the survey was stopped
/// before its first run, and then the heading alone), in `lang`: with a ranked run, the
/// verdict on it first; then the tables, with a truly random machine's row under each
/// figure's when the theory is given, the ranked run's figures, a legend, and the
/// histograms of jackpots and of the longest dry spell per run in lines of `width`
/// columns at most, `ranked` marked in them. Every line but the histograms' takes at
/// most 80 columns.
std::string summary_text(const survey_table& table, std::span<const seed_row> rows, int width,
                         const std::optional<seed_row>& ranked,
                         const histogram_chances& chances = {}, language lang = language::english);

/// The table of `rows` worked out on the calling thread, as text.
std::string survey_summary(const survey_heading& heading, std::span<const seed_row> rows, int width,
                           const std::optional<seed_row>& ranked,
                           const histogram_chances& chances = {},
                           const survey_theory* theory = nullptr);

/// The theory on its own: a line per figure with its name, a tab, and the mean, the
/// deviation and the seven percentiles separated by tabs, "-" where a value is not given.
std::string theory_lines(const survey_theory& theory);

}  // namespace zetpa
