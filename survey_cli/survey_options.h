#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sim/run.h"
#include "summary/language.h"
#include "survey/survey_method.h"
#include "survey_cli/evening_end.h"

namespace zetpa {

/// zetpa's own spin limit when no -n is given.
inline constexpr std::int32_t default_spin_limit = run_limits{}.spin_limit;
inline constexpr std::int32_t highest_seed = 65535;  // the seed reaches the generator as 16 bits

/// What the command line asks of a survey.
struct survey_options {
    run_limits limits;  // of every run, met as zetpa meets -n and -w
    std::int32_t first_seed = 0;
    std::int32_t last_seed = highest_seed;  // the last seed surveyed, inclusive
    std::int32_t threads = 0;               // 0: one per core
    std::optional<std::string> csv;         // "-" for standard output
    std::optional<std::int32_t> rank_seed;
    std::vector<std::int64_t> find;  // the dry spells a run must begin with; empty: none
    evening_end find_end;            // what its end must be; nothing asked: no search by it
    survey_method method = survey_method::by_limits;
    bool theory = false;  // the theory's figures alone, with no run made
    bool help = false;
    bool version = false;

    std::int32_t seed_count() const { return last_seed - first_seed + 1; }
    bool csv_on_standard_output() const { return csv && *csv == "-"; }
    /// Whether the survey looks for seeds, by the first dry spells or the end.
    bool searches() const { return !find.empty() || find_end.asked(); }
};

/// The options, or the one-line reason why they make no survey.
struct survey_command_line {
    survey_options options;
    std::string error;  // empty when the options are good
};

/// Reads the arguments after the program's name; the reason for a refusal in `lang`.
survey_command_line read_survey_options(std::span<const char* const> arguments,
                                        language lang = language::english);

/// A count as the survey reads it: decimal digits only, 0 to 2147483647, nothing else.
std::optional<std::int32_t> read_strict_number(std::string_view text);

/// An argument as a one-line message shows it: in quotes, with '?' for each control
/// character, so that no value can break the line or drive the terminal.
std::string quoted(std::string_view argument);

/// The zetpa-survey command that ranks `seed` among the runs at the same limits.
std::string rank_command(const run_limits& limits, std::int32_t seed);

/// The zetpa command that makes the same run of `seed`.
std::string replay_command(const run_limits& limits, std::int32_t seed);

}  // namespace zetpa
