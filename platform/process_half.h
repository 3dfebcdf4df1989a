#pragma once

// What each platform's half of the process layer (process_posix.cpp, process_windows.cpp)
// gives the shared part in process.cpp.

namespace zetpa::process_half {

/// The number of the signal that a closed pipe stands for: SIGPIPE, 13.
inline constexpr int broken_pipe_signal = 13;

/// The first signal caught by catch_interrupts; 0 for none.
int caught_signal();

/// Ends the process with `status` once its streams are closed, without the libraries'
/// clean-up (the streams are closed by then and nothing else needs it).
[[noreturn]] void exit_with(int status);

}  // namespace zetpa::process_half
