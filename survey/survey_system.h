#pragma once

// The few things the survey asks of the system beyond the streams, one file per
// platform: survey_system_posix.cpp and survey_system_windows.cpp.

namespace zetpa {

/// The columns of the terminal on `fd`; 0 when it is none or does not say.
int terminal_columns(int fd);

/// The processors this process may run on; at least 1.
int processors_available();

/// Has a console show the survey's UTF-8 text as such (on Windows, its output code page
/// becomes 65001 until the process ends); elsewhere a terminal takes the bytes as they
/// are and nothing changes. Called after guard_standard_descriptors.
void show_utf8_on_console();

}  // namespace zetpa
