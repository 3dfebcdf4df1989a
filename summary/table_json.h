#pragma once

// The summary's table as JSON, for the page: the numbers as they are, beside each the
// text the console's tables show for it (zetpa's own rounding), so that the page draws
// what it likes without knowing how a figure is rounded or where a column is.

#include <span>
#include <string>
#include <string_view>

#include "summary/table.h"
#include "summary/verdict.h"

namespace zetpa {

/// `text` as a JSON string, in quotes, with '"', '\' and the control characters escaped.
std::string json_string(std::string_view text);

/// The whole table: its heading, the overlap, and for each figure in the summary's
/// order its key and name, the spread, the percentiles, the ranked run's standing and the
/// theory's counterpart (null where there is none).
std::string table_json(const survey_table& table);

/// The verdict as JSON, its words in `lang`: the seed, the evenings it is ranked among, the
/// share of shared draws, whether the rankings differ; the heading, the columns' headings,
/// per figure its key, name, value and for each ranking its share luckier than, its word
/// (plain, lucky, unlucky or rare), its tail (the share as far out) and its text (null
/// where there is none); the legend's entries and the conclusion.
std::string verdict_json(const survey_verdict& verdict, language lang);

/// The values of `f` of `rows` in their order, as a JSON array (null for a run without it).
std::string figure_values_json(std::span<const seed_row> rows, figure f);

}  // namespace zetpa
