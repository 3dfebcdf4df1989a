#pragma once

// The few things the survey asks of the system beyond the streams, one file per
// platform: survey_system_posix.cpp and survey_system_windows.cpp.

namespace zetpa {

/// The columns of the terminal on `fd`; 0 when it is none or does not say.
int terminal_columns(int fd);

/// The processors this process may run on; at least 1.
int processors_available();

}  // namespace zetpa
