#pragma once

// How unusual one evening was, in words a player reads at a glance: for each figure a
// player cares about, how lucky the ranked seed's evening was among zetpa's evenings at
// the same limits and on a truly random machine with the same odds, and whether the two
// rankings tell the same story.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "summary/language.h"
#include "summary/table.h"

namespace zetpa {

/// The figures of the verdict, in its order.
inline constexpr std::array verdict_figures = {
    figure::jackpots, figure::average_dry_spell, figure::longest_dry_spell, figure::kakuhen_entries,
    figure::chains,   figure::longest_chain,
};

/// Whether more of a figure is lucky: more jackpots, kakuhen entries and chains, a higher
/// entry rate and longer chains are; longer dry spells are not.
bool more_is_lucky(figure f);

/// How lucky a value is among evenings, turned the lucky way.
struct luck {
    double luckier_than = 0;      // the share of the evenings it is luckier than, in percent,
                                  // those just as lucky counted half
    bool none_luckier = false;    // no evening is luckier (among the runs only)
    bool none_unluckier = false;  // no evening is unluckier (among the runs only)
    bool all_alike = false;       // every evening has the same value, as at a jackpot limit

    /// The share, 0 to 1, of the evenings at least as far out on its side: as lucky or
    /// luckier above the middle, as unlucky or unluckier below it, ties counted half.
    double tail() const;
};

/// The words a luck is told in.
enum class luck_word {
    plain,    // "luckier than 59%"
    lucky,    // in the luckiest quarter: "luckier than 79%, lucky"
    unlucky,  // in the unluckiest quarter
    rare,     // one evening in ten or fewer is as far out: "lucky, 1 in 26"
};
luck_word word_of(const luck& l);

/// One figure of the verdict.
struct verdict_line {
    figure f = figure::jackpots;
    double value = 0;
    std::optional<luck> among_runs;  // none when the evening has no such figure
    std::optional<luck> on_random;   // none where the theory has no law of it
    bool differs = false;  // the two ranks differ by more than the runs' sampling explains
};

/// The whole verdict.
struct survey_verdict {
    std::int32_t seed = 0;
    run_limits limits;
    std::size_t evenings = 0;  // the runs it is ranked among
    std::vector<verdict_line> lines;
    double shared_percent = 0;  // of the draws the runs read, those read by more than one
    bool any_random = false;    // some figure has its rank on a random machine
    bool any_differs = false;

    std::vector<figure> differing() const;
    std::vector<figure> without_random() const;  // the figures with no rank on a random machine
};

/// The limits as the end of an evening: "of 100000 spins", "to 3000 jackpots", "to 40
/// jackpots or 20000 spins", or in Japanese.
std::string evening_limits(const run_limits& limits, language lang);

/// The verdict of `table`'s ranked seed; only for a table with a ranked seed and runs.
survey_verdict verdict_of(const survey_table& table);

/// The verdict's words in `lang`, each unbroken: its heading (the question), the headings
/// of its columns (the value, among zetpa's evenings, on a truly random machine), each
/// figure's name and cells, the legend's entries and what the two rankings say together.
struct verdict_words {
    std::string heading;
    std::array<std::string, 3> columns;
    std::vector<std::array<std::string, 4>> lines;  // name, value, among the runs, on random
    std::vector<std::string> legend;
    std::string conclusion;
};
verdict_words words_of(const survey_verdict& verdict, language lang);

/// The verdict as text: its words laid out in lines of at most 80 columns.
std::string verdict_text(const survey_verdict& verdict, language lang);

/// One cell of the verdict, such as "luckier than 70%", in `lang`.
std::string luck_text(const luck& l, language lang);

/// The share of the draws that more than one run reads, `percent` of them, as the texts
/// give it: "59.1%", and "under 0.1%" for a share above none that would read 0.0%.
std::string shared_text(double percent, language lang);

}  // namespace zetpa
