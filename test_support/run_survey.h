#pragma once

// zetpa-survey run as a separate process, for the tests of the program.

#include <cstdlib>
#include <string>
#include <vector>

#include "test_support/figures.h"
#include "test_support/run_binary.h"

namespace zetpa::testing {

/// Sets a variable of the environment that the survey's processes are started in.
inline void set_survey_environment(const char* name, const char* value) {
#ifdef _WIN32
    ::_putenv_s(name, value);
#else
    ::setenv(name, value, 1);
#endif
}

/// Sets the locale that the survey's processes are started in (LC_ALL, which comes first
/// of the variables it reads, and no LANGUAGE list before it), so that no test hangs on
/// the locale it is run in.
inline void set_survey_locale(const char* locale) {
    set_survey_environment("LC_ALL", locale);
    set_survey_environment("LANGUAGE", "");
}

// Every test program that runs the survey starts it in English unless a test asks for
// another locale, whatever locale the tests themselves are run in.
static const bool survey_locale_is_english = (set_survey_locale("C"), true);

/// zetpa-survey with `args`, its texts in English.
inline process_result run_survey(const std::vector<std::string>& args, const scratch_dir& dir,
                                 const spawn_setup& setup = {}, const inherited_state& state = {}) {
    set_survey_locale("C");
    return finish_zetpa(spawn_program(ZETPA_SURVEY_BINARY, args, dir, setup, state), dir);
}

/// zetpa-survey with `args` in `locale`, such as "ja_JP.UTF-8".
inline process_result run_survey_in(const char* locale, const std::vector<std::string>& args,
                                    const scratch_dir& dir) {
    set_survey_locale(locale);
    process_result r = finish_zetpa(spawn_program(ZETPA_SURVEY_BINARY, args, dir), dir);
    set_survey_locale("C");
    return r;
}

}  // namespace zetpa::testing
