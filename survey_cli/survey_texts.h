#pragma once

// What zetpa-survey says besides the summary, in English or in Japanese where the
// locale asks for it: the help, the messages on standard error and the seeds a search
// found.

#include <cstdint>
#include <string>
#include <vector>

#include "summary/language.h"
#include "survey_cli/survey_options.h"

namespace zetpa {

/// The language of zetpa-survey's texts, chosen once at start from the locale.
language survey_language();
void choose_survey_language(language lang);

/// The text of --help.
std::string survey_help_text(language lang);

/// A line of a search's answer: the seed, the command that replays its evening and the
/// one that ranks it (after a semicolon, so that the line's commands run as they stand).
std::string found_line(const survey_options& o, std::int32_t seed, language lang);

/// The last line of a search's answer: how many of the seeds surveyed match, and, when
/// they are too many to tell the evening, what would tell it.
std::string found_count_text(const survey_options& o, std::size_t found, language lang);

/// Why a search found nothing, as a message's text: what was asked, and, for an
/// evening's end, what places an evening that was stopped early.
std::vector<std::string> nothing_found_texts(const survey_options& o, language lang);

/// The messages of the command, each without the program's name.
namespace survey_says {
std::string write_failed(const std::string& what, language lang);
std::string also_standard(const std::string& name, bool output, language lang);
std::string stopped_after(std::int32_t runs, std::int32_t seeds, language lang);
std::string out_of_memory(language lang);
/// The shared path given up, for want of memory or because it does not close.
std::string path_given_up(bool short_of_memory, language lang);
/// Fewer threads than those asked for on the command line (or chosen) could be had.
std::string short_of_threads(int had, int wanted, bool asked, language lang);
/// A signal came before the theory was worked out: `alone` with --theory, where the
/// figures without it show -, else for the summary, which has none.
std::string theory_stopped(bool alone, language lang);
std::string see_help(language lang);
}  // namespace survey_says

}  // namespace zetpa
