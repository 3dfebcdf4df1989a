#pragma once

namespace zetpa {

/// The statuses the process ends with; the only place that knows them.
namespace exit_status {
inline constexpr int success = 0;
inline constexpr int unknown_option = 1;
inline constexpr int info_file_failed = 1;
inline constexpr int log_file_failed = 2;
inline constexpr int write_failed = 3;
/// The run was ended by a signal, as a shell reports a process it ended.
constexpr int interrupted(int signal_number) { return 128 + signal_number; }
}  // namespace exit_status

/// Puts /dev/null, read-only, into each of descriptors 0, 1 and 2 that is closed, so no
/// file opened later takes a standard descriptor's number; writes to it then fail. On
/// Windows (NUL there) it also puts the three into binary mode and sets up the console
/// (cli/console.h), which end_process puts back.
void guard_standard_descriptors();

/// A closed pipe on any output asks the run to stop after the spin under way; the
/// process then ends as SIGPIPE ends it, quietly, once the files have all they were
/// given. (Dying at the failed write itself would lose what the log file and ZETPA.INF
/// still hold in their blocks.)
void end_quietly_on_broken_pipe();

/// From now on SIGINT, SIGTERM and SIGHUP ask the run to stop after the spin under way;
/// a second one, while the run is ending, ends the process at once. A signal that the
/// parent set to be ignored (as nohup does with SIGHUP) stays ignored.
void catch_interrupts();

/// Back to the actions the process started with; returns the signal that asked the run
/// to stop, or 0.
int release_interrupts();

/// Flushes every open stream in its fixed order and ends the process: by SIGPIPE when an
/// output found its pipe closed (status 141 on Windows), else with `status`.
[[noreturn]] void end_process(int status);

}  // namespace zetpa
