#pragma once

// The few things the survey asks of the system beyond the streams, one half per
// platform: system_posix.cpp, system_windows.cpp and system_web.cpp.

#include <string>

namespace zetpa {

/// The columns of the terminal on `fd`; 0 when it is none or does not say.
int terminal_columns(int fd);

/// The processors this process may run on; at least 1.
int processors_available();

/// Has the threads started from now on take little of the address space: each a stack
/// of 256 KiB at most (a survey's work, its theory's included, runs in 32), and memory
/// from the heap the main thread uses rather than from one of its own (glibc's take
/// 64 MiB of address space a thread). Under a limit on the address space those stacks and heaps,
/// not what is stored in them, are what runs out first. Each thread still keeps a cache
/// of small blocks of its own, so the threads seldom wait for one another.
void spare_thread_address_space();

/// How many of `wanted` threads to start: all, unless a limit on the address space would
/// leave their stacks more than a quarter of it, and the work too little.
int threads_within_limits(int wanted);

/// The locale that the user asks messages in, as GNU tools read it: LC_ALL, else
/// LC_MESSAGES, else LANG, the first that is set and not empty (on Windows, when none is,
/// the user's language for the system's own texts, as "ja_JP" or "en_US"); empty when
/// nothing says.
std::string messages_locale();

/// The user's languages for messages in order of preference, as LANGUAGE gives them
/// ("ja:en"); empty where it is not set, and on platforms without it.
std::string messages_languages();

}  // namespace zetpa
