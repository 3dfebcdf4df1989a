#pragma once

// The few things the survey asks of the system beyond the streams, one half per
// platform: system_posix.cpp and system_windows.cpp.

namespace zetpa {

/// The columns of the terminal on `fd`; 0 when it is none or does not say.
int terminal_columns(int fd);

/// The processors this process may run on; at least 1.
int processors_available();

}  // namespace zetpa
