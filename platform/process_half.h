#pragma once

// What each platform's half of the process layer (process_posix.cpp, process_windows.cpp,
// process_web.cpp) gives the shared part in process.cpp, and what the shared part gives
// the halves: the rule by which a caught interrupt stops the program or ends it.

#include <cstdint>

namespace zetpa::process_half {

/// The number of the signal that a closed pipe stands for: SIGPIPE, 13.
inline constexpr int broken_pipe_signal = 13;

/// The first signal caught by catch_interrupts; 0 for none.
int caught_signal();

/// Ends the process with `status` once its streams are closed, without the libraries'
/// clean-up (the streams are closed by then and nothing else needs it).
[[noreturn]] void exit_with(int status);

/// A monotonic clock in nanoseconds, above 0; safe inside a signal handler.
std::int64_t monotonic_ns();

/// What the first interrupt does: stored by catch_interrupts before any handler is set.
void set_interrupt_stop(void (*stop)());

/// What a caught interrupt is, by the rule below.
enum class interrupt_is { first, same_request, insisting };
/// The first interrupt is kept as the one caught and calls the stop; one within a second
/// of it is the same request; one after that the user's insisting, which the half ends
/// the process by. Safe inside a signal handler, in any number of threads at once.
interrupt_is take_interrupt(int signal_number);

}  // namespace zetpa::process_half
