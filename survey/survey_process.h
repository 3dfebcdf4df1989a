#pragma once

#include <atomic>

#include "report/text_stream.h"

namespace zetpa {

/// The statuses zetpa-survey ends with, as grep's.
namespace survey_status {
inline constexpr int done = 0;  // or found
inline constexpr int nothing_found = 1;
inline constexpr int bad_usage = 2;
inline constexpr int output_lost = 3;
constexpr int interrupted(int signal_number) { return 128 + signal_number; }
}  // namespace survey_status

/// Set by an interrupt or a closed pipe: the survey stops between runs. (Never the run's
/// own stop request, which would cut the runs under way short and make their rows wrong.)
inline std::atomic<bool> survey_stop{false};
static_assert(std::atomic<bool>::is_always_lock_free);

/// The survey's standard output and standard error: UTF-8 text with LF line ends.
text_stream& survey_output();
text_stream& survey_errors();

/// A closed pipe on any output stops the survey; the process then ends as SIGPIPE ends it,
/// once the other outputs have all they were given.
void stop_survey_on_broken_pipe();
/// Whether an output has found its pipe closed.
bool survey_pipe_closed();

/// From now on SIGINT, SIGTERM and SIGHUP stop the survey between runs, until the process
/// ends; any of them within a second of the first is the same request, and one later ends
/// the process at once. A signal that the parent set to be ignored stays ignored.
void catch_survey_interrupts();

/// Flushes `file` (when given), standard output and standard error, and ends the process:
/// with `status` when it is bad usage or lost output; otherwise by SIGPIPE when an output
/// found its pipe closed, else with 128+N after signal N, else with `status`.
[[noreturn]] void end_survey(int status, text_stream* file = nullptr);

}  // namespace zetpa
