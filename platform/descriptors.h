#pragma once

// The few calls on file descriptors that the streams make, one half per platform:
// descriptors_posix.cpp, descriptors_windows.cpp and descriptors_web.cpp.

#include <cstddef>

namespace zetpa {

/// What one write call did: how many bytes went out, or why none did.
struct write_outcome {
    enum class kind { written, interrupted, full, broken_pipe, failed };
    kind what;
    std::size_t written;
};

/// One write of at most `size` bytes, unchanged; it may write fewer.
write_outcome write_descriptor(int fd, const char* data, std::size_t size);

/// Waits until a descriptor that was `full` takes data or reports an error; false when
/// the wait itself fails.
bool wait_until_writable(int fd);

/// Closes the descriptor; false when the system reports a failure (data lost).
bool close_descriptor(int fd);

/// True for a terminal, which takes each print at once.
bool is_terminal(int fd);

/// Creates or empties a file for writing, not inherited by child processes; bytes go out
/// unchanged. The name is passed to the system as it is. Returns -1 on failure.
int open_for_writing(const char* name);

/// open_for_writing without the emptying: a file that exists keeps what it holds until
/// empty_file, so that the caller may first look at which file it is.
int open_for_writing_unemptied(const char* name);

/// Empties the regular file open on `fd`; anything else (a pipe, a terminal, a device)
/// has nothing to empty. False when the system reports a failure.
bool empty_file(int fd);

/// True when `a` and `b` are open on one and the same regular file (the same device and
/// file number), whatever names they were opened by.
bool same_regular_file(int a, int b);

/// same_regular_file, or `a` and `b` open on one and the same pipe or FIFO: one stream of
/// bytes that two writers would take turns to fill.
bool same_file_or_pipe(int a, int b);

}  // namespace zetpa
