#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include "platform/console_windows.h"
#include "platform/descriptors.h"
#include "platform/windows_codes.h"

namespace zetpa {
namespace {

HANDLE handle_of(int fd) { return reinterpret_cast<HANDLE>(::_get_osfhandle(fd)); }

}  // namespace

// Straight to WriteFile: the C runtime's _write would turn the pipe errors into EINVAL
// (so does Wine's), and the handle is what the console and pipes are known by. A console
// that would show the colour sequences as text gets them by its own calls.
write_outcome write_descriptor(int fd, const char* data, std::size_t size) {
    write_outcome by_calls{};
    if (write_by_console_calls(fd, data, size, by_calls)) return by_calls;
    HANDLE h = handle_of(fd);
    if (h == INVALID_HANDLE_VALUE) return {write_outcome::kind::failed, 0};
    DWORD chunk = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
    DWORD written = 0;
    if (WriteFile(h, data, chunk, &written, nullptr))
        return {write_outcome::kind::written, written};
    return {outcome_of_write_error(GetLastError()), 0};
}

write_outcome::kind outcome_of_write_error(unsigned long error) {
    switch (error) {
        case ERROR_BROKEN_PIPE:
        case ERROR_NO_DATA:
        case ERROR_PIPE_NOT_CONNECTED: return write_outcome::kind::broken_pipe;
        default: return write_outcome::kind::failed;
    }
}

// WriteFile blocks on a full pipe unless it was set to PIPE_NOWAIT, and then it reports
// no bytes written rather than a failure; either way it never says `full`.
bool wait_until_writable(int) { return true; }

bool close_descriptor(int fd) { return ::_close(fd) == 0; }

// A console handle is one whose mode can be read; _isatty is true for NUL as well.
bool is_terminal(int fd) {
    DWORD mode;
    return GetConsoleMode(handle_of(fd), &mode) != 0;
}

// Binary, since the streams make the CR LF themselves; the name is in the ANSI code page,
// as the arguments arrive.
int open_for_writing(const char* name) {
    return ::_open(name, _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY | _O_NOINHERIT,
                   _S_IREAD | _S_IWRITE);
}

int open_for_writing_unemptied(const char* name) {
    return ::_open(name, _O_WRONLY | _O_CREAT | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
}

bool empty_file(int fd) {
    HANDLE h = handle_of(fd);
    if (h == INVALID_HANDLE_VALUE) return false;
    return GetFileType(h) != FILE_TYPE_DISK || ::_chsize_s(fd, 0) == 0;
}

// A file is known by its volume's serial number and its index on that volume.
bool same_regular_file(int a, int b) {
    HANDLE first = handle_of(a), second = handle_of(b);
    if (first == INVALID_HANDLE_VALUE || second == INVALID_HANDLE_VALUE) return false;
    if (GetFileType(first) != FILE_TYPE_DISK || GetFileType(second) != FILE_TYPE_DISK) return false;
    BY_HANDLE_FILE_INFORMATION one{}, other{};
    return GetFileInformationByHandle(first, &one) && GetFileInformationByHandle(second, &other) &&
           one.dwVolumeSerialNumber == other.dwVolumeSerialNumber &&
           one.nFileIndexHigh == other.nFileIndexHigh && one.nFileIndexLow == other.nFileIndexLow;
}

// A pipe cannot be reached twice by a name here: an anonymous pipe's end has no name that
// opens it, and opening a named pipe by its name makes a connection of its own.
bool same_file_or_pipe(int a, int b) { return same_regular_file(a, b); }

}  // namespace zetpa
