#pragma once

// The few things the survey asks of the system beyond the streams, one half per
// platform: system_posix.cpp, system_windows.cpp and system_web.cpp.

namespace zetpa {

/// The columns of the terminal on `fd`; 0 when it is none or does not say.
int terminal_columns(int fd);

/// The processors this process may run on; at least 1.
int processors_available();

/// Has the threads started from now on take little of the address space: each a stack
/// of 1 MiB at most (a survey's work needs well under a tenth of it), and memory from the
/// heap the main thread uses rather than from one of its own (glibc's take 64 MiB of
/// address space a thread). Under a limit on the address space those stacks and heaps,
/// not what is stored in them, are what runs out first. Each thread still keeps a cache
/// of small blocks of its own, so the threads seldom wait for one another.
void spare_thread_address_space();

}  // namespace zetpa
