#pragma once

// The few things the survey asks of the system beyond the streams, one half per
// platform: system_posix.cpp, system_windows.cpp and system_web.cpp.

#include <string>

namespace zetpa {

/// The columns of the terminal on `fd`; 0 when it is none or does not say.
int terminal_columns(int fd);

/// The processors this process may run on; at least 1.
int processors_available();

/// The locale that the user asks messages in, as GNU tools read it: LC_ALL, else
/// LC_MESSAGES, else LANG, the first that is set and not empty (on Windows, when none is,
/// the user's language for the system's own texts, as "ja_JP" or "en_US"); empty when
/// nothing says.
std::string messages_locale();

}  // namespace zetpa
