#pragma once

#include <atomic>

#include "platform/process.h"
#include "platform/text_stream.h"

namespace zetpa {

/// The statuses zetpa-survey ends with, as grep's; a signal N gives 128+N.
namespace survey_status {
inline constexpr int done = exit_status::success;  // or found
inline constexpr int nothing_found = 1;
inline constexpr int bad_usage = 2;
/// Also what end_process makes of output lost on standard error.
inline constexpr int output_lost = exit_status::write_failed;
}  // namespace survey_status

/// Set by an interrupt or a closed pipe: the survey stops between runs. (Never the run's
/// own stop request, which would cut the runs under way short and make their rows wrong.)
inline std::atomic<bool> survey_stop{false};
static_assert(std::atomic<bool>::is_always_lock_free);

/// The survey's standard output and standard error: UTF-8 text with LF line ends.
text_stream& survey_output();
text_stream& survey_errors();

/// A closed pipe on any output stops the survey; the process then ends as SIGPIPE ends
/// it, once the other outputs have all they were given.
void stop_survey_on_broken_pipe();
/// Whether an output has found its pipe closed.
bool survey_pipe_closed();

/// From now on SIGINT, SIGTERM and SIGHUP stop the survey between runs, as
/// catch_interrupts has them ask zetpa's run to stop.
void catch_survey_interrupts();

/// Closes `file` (when given), standard output and standard error, and ends the process
/// as end_process does: a signal caught turns success into its status.
[[noreturn]] void end_survey(int status, text_stream* file = nullptr);
/// end_survey for an output that is whole: a signal caught since cut nothing short, and
/// leaves the status as it is.
[[noreturn]] void end_survey_whole(int status, text_stream* file = nullptr);

}  // namespace zetpa
