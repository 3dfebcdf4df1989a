#pragma once

#include <initializer_list>

namespace zetpa {

class text_stream;

/// The statuses that the process layer itself gives: success, lost output and a signal's.
/// Each program adds the statuses of its own start-up failures beside them.
namespace exit_status {
inline constexpr int success = 0;
inline constexpr int write_failed = 3;
/// The run was ended by a signal, as a shell reports a process it ended.
constexpr int interrupted(int signal_number) { return 128 + signal_number; }
/// A failure that a closed pipe must not hide: a start-up error or lost output.
constexpr bool is_failure(int status) { return status > 0 && status < 128; }

/// How a process ends once its streams are closed: with `status`, or by SIGPIPE.
struct process_end {
    int status;
    bool by_closed_pipe;
};
/// The order of precedence: a failure, lost output on standard error included (which only
/// the status can report), then a closed pipe, then a caught signal (0 for none).
constexpr process_end settle_end(int status, bool errors_lost, bool broken_pipe,
                                 int caught_signal) {
    if (!is_failure(status) && errors_lost) status = write_failed;
    if (!is_failure(status) && broken_pipe) return {status, true};
    if (status == success && caught_signal != 0) status = interrupted(caught_signal);
    return {status, false};
}
}  // namespace exit_status

/// Puts a placeholder into each of descriptors 0, 1 and 2 that is closed, so no file
/// opened later takes a standard descriptor's number: the root folder, which writes fail
/// on and which no name reaching the descriptor (/dev/stdout) can open for writing; on
/// Windows NUL, read-only, which no name reaches. On Windows it also puts the three into binary
/// mode and sets up the console (platform/console.h), which every end of the process puts back.
void guard_standard_descriptors();

/// A closed pipe on any output calls `stop` (zetpa's: request_stop, so the run stops after
/// the spin under way); the process then ends as SIGPIPE ends it, quietly, once the files
/// have all they were given. (Dying at the failed write itself would lose what the log
/// file and ZETPA.INF still hold in their blocks.)
void end_quietly_on_broken_pipe(void (*stop)());

/// A write past the file-size limit fails (EFBIG) like any other failed write, instead
/// of SIGXFSZ ending the process with the files' blocks unwritten.
void fail_writes_past_file_size_limit();

/// From now on SIGINT, SIGTERM and SIGHUP (on Windows: Ctrl-C, Ctrl-Break and closing
/// the console window) call `stop`, which must be safe inside a signal handler (zetpa's:
/// request_stop, so the run stops after the spin under way). Called first thing in main,
/// so that a signal before the run is caught too: the program then looks at
/// interrupt_caught where it would start something and ends instead. A call that waits
/// (opening a FIFO) returns early when a signal comes.
/// Any of them within a second of the first is the same request; one after that second
/// ends the process at once, the way out of a write that never finishes. The handlers
/// stay until the process ends, so every stream gets all it was given. A signal that the
/// parent set to be ignored (as nohup does with SIGHUP) stays ignored.
void catch_interrupts(void (*stop)());

/// Whether catch_interrupts has caught a signal (or a console event).
bool interrupt_caught();

/// Calls `call(context)` with SIGINT, SIGTERM and SIGHUP blocked in the calling thread, then
/// puts its mask back. Every thread started meanwhile keeps them blocked for good, so that
/// the threads that were there before (the main one) take them all, one handler at a time;
/// one that comes meanwhile waits until the mask is back. On Windows, where each event
/// comes on a thread of its own, `call` is simply called.
void call_with_interrupts_blocked(void (*call)(void*), void* context);

/// call_with_interrupts_blocked for a function object, typically one that starts threads.
template <class F>
void with_interrupts_blocked(F&& start) {
    call_with_interrupts_blocked([](void* f) { (*static_cast<F*>(f))(); }, &start);
}

/// Ends the process by `signal_number` with its default action, even when the parent
/// left that signal ignored or blocked; with 128 + the number should the process outlive
/// it. Safe inside a signal handler.
[[noreturn]] void end_by_signal(int signal_number);

/// Closes `outputs` (null ones skipped) in their order, then `errors`, and ends the
/// process. Output lost on `errors` turns a status that is no failure into 3. A closed
/// pipe on any of them ends it by SIGPIPE (status 141 on Windows) unless `status` is a
/// failure; a signal caught by catch_interrupts, even one during the closing, turns
/// success into its own status, unless `signal_counts` is false: the program has then
/// found that the signal cut nothing short, and says so with success. On Windows the
/// console is put back last, once every stream is closed.
[[noreturn]] void end_process(int status, std::initializer_list<text_stream*> outputs,
                              text_stream& errors, bool signal_counts = true);

/// Closes `outputs` (null ones skipped) in their order, then `errors`; true when any of
/// them found its pipe closed.
bool close_streams(std::initializer_list<text_stream*> outputs, text_stream& errors);

}  // namespace zetpa
