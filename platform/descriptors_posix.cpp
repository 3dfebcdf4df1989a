#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/descriptors.h"
#include "platform/process.h"

namespace zetpa {

write_outcome write_descriptor(int fd, const char* data, std::size_t size) {
    ssize_t written = ::write(fd, data, size);
    if (written >= 0) return {write_outcome::kind::written, static_cast<std::size_t>(written)};
    // With SIGPIPE ignored, a write to a pipe without reader fails with EPIPE.
    if (errno == EINTR) return {write_outcome::kind::interrupted, 0};
    if (errno == EAGAIN || errno == EWOULDBLOCK) return {write_outcome::kind::full, 0};
    if (errno == EPIPE) return {write_outcome::kind::broken_pipe, 0};
    return {write_outcome::kind::failed, 0};
}

bool wait_until_writable(int fd) {
    pollfd entry{fd, POLLOUT, 0};
    for (;;) {
        int ready = ::poll(&entry, 1, -1);
        if (ready > 0) return true;  // writable, or an error that the next write reports
        if (ready < 0 && errno != EINTR) return false;
    }
}

// Interrupted, the descriptor is closed all the same (Linux, and the BSDs), and a local
// file or pipe has nothing that the close itself could lose.
bool close_descriptor(int fd) { return ::close(fd) == 0 || errno == EINTR; }

bool is_terminal(int fd) { return ::isatty(fd) != 0; }

namespace {

// An opening that a caught interrupt cut short stays a failure (EINTR), so that the
// program can end; one cut short by anything else is tried again.
int open_writable(const char* name, int flags) {
    for (;;) {
        int fd = ::open(name, O_WRONLY | O_CREAT | O_CLOEXEC | flags, 0666);
        if (fd >= 0 || errno != EINTR || interrupt_caught()) return fd;
    }
}

}  // namespace

int open_for_writing(const char* name) { return open_writable(name, O_TRUNC); }

int open_for_writing_unemptied(const char* name) { return open_writable(name, 0); }

bool empty_file(int fd) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) return false;
    return !S_ISREG(status.st_mode) || ::ftruncate(fd, 0) == 0;
}

namespace {

bool same_of_kind(int a, int b, bool (*of_kind)(mode_t)) {
    struct stat first {
    }, second{};
    return ::fstat(a, &first) == 0 && ::fstat(b, &second) == 0 && of_kind(first.st_mode) &&
           of_kind(second.st_mode) && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

bool is_regular(mode_t mode) { return S_ISREG(mode); }
// A pipe is known by its inode as a FIFO is, and fstat reports both as S_IFIFO.
bool is_regular_or_pipe(mode_t mode) { return S_ISREG(mode) || S_ISFIFO(mode); }

}  // namespace

bool same_regular_file(int a, int b) { return same_of_kind(a, b, is_regular); }

bool same_file_or_pipe(int a, int b) { return same_of_kind(a, b, is_regular_or_pipe); }

}  // namespace zetpa
