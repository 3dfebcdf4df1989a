// zetpa-survey: every run that zetpa can make at given limits, at once.

#include <new>
#include <span>

#include "platform/console.h"
#include "platform/process.h"
#include "platform/system.h"
#include "survey_cli/survey_command.h"
#include "survey_cli/survey_options.h"
#include "survey_cli/survey_process.h"
#include "survey_cli/survey_texts.h"

using namespace zetpa;

// The survey's text is UTF-8: a Windows console shows it in this code page.
constexpr unsigned utf8_code_page = 65001;

int main(int argc, char** argv) {
    // First of all: a signal from now on stops the survey, before the runs as between them.
    catch_survey_interrupts();
    guard_standard_descriptors();
    show_code_page(utf8_code_page);
    stop_survey_on_broken_pipe();
    fail_writes_past_file_size_limit();
    std::span<const char* const> arguments(argv + 1,
                                           static_cast<std::size_t>(argc > 0 ? argc - 1 : 0));
    // Japanese where the locale asks for it, as GNU tools read it; English otherwise.
    const language lang = language_of_locale(messages_locale(), messages_languages());
    choose_survey_language(lang);
    survey_command_line cl = read_survey_options(arguments, lang);
    if (!cl.error.empty()) {
        survey_errors().write("zetpa-survey: " + cl.error + survey_says::see_help(lang) + "\n");
        end_survey(survey_status::bad_usage);
    }
    if (cl.options.help || cl.options.version) {
        survey_output().write(cl.options.help ? survey_help_text(lang)
                                              : "zetpa-survey " ZETPA_VERSION "\n");
        end_survey(standard_output_lost() ? survey_status::output_lost : survey_status::done);
    }
    try {
        run_survey_command(cl.options);
    } catch (const std::bad_alloc&) {
        // What the survey could not make for want of memory is output lost.
        survey_errors().write("zetpa-survey: " + survey_says::out_of_memory(lang) + "\n");
        end_survey(survey_status::output_lost);
    }
}
