/*
 * Both answers are asked of the kernel anew on each call, and a query that fails gives the
 * fallback, 0 or 1.
 */
#include <sched.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/system.h"

namespace zetpa {

int terminal_columns(int fd) {
    winsize size{};
    if (!::isatty(fd) || ::ioctl(fd, TIOCGWINSZ, &size) != 0) return 0;
    return size.ws_col;
}

int processors_available() {
    cpu_set_t set;
    // The affinity mask counts: a process pinned to 2 of 8 processors gets 2.
    int n = ::sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
    return n > 0 ? n : 1;
}

}  // namespace zetpa
