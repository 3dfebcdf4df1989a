#pragma once

#include "survey_cli/survey_options.h"

namespace zetpa {

/// Makes the survey that `options` ask for, writes its output and ends the process with
/// its status (or by SIGPIPE, when an output's pipe closed).
[[noreturn]] void run_survey_command(const survey_options& options);

/// Says on standard error that standard output lost text, if it did; true when it did.
/// (A closed pipe is no loss: the process ends by SIGPIPE instead.)
bool standard_output_lost();

}  // namespace zetpa
