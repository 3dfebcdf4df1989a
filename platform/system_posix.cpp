#include <pthread.h>
#include <sched.h>
#if __has_include(<malloc.h>)
#include <malloc.h>
#endif
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstddef>

#include "platform/system.h"

namespace zetpa {

int terminal_columns(int fd) {
    winsize size{};
    if (!::isatty(fd) || ::ioctl(fd, TIOCGWINSZ, &size) != 0) return 0;
    return size.ws_col;
}

int processors_available() {
    cpu_set_t set;
    int n = ::sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
    return n > 0 ? n : 1;
}

void spare_thread_address_space() {
#ifdef M_ARENA_MAX
    ::mallopt(M_ARENA_MAX, 1);
#endif
#ifdef __GLIBC__
    constexpr std::size_t most_stack = std::size_t{1} << 20;
    pthread_attr_t attributes;
    if (::pthread_getattr_default_np(&attributes) != 0) return;
    std::size_t stack = 0;
    if (::pthread_attr_getstacksize(&attributes, &stack) == 0 && stack > most_stack &&
        ::pthread_attr_setstacksize(&attributes, most_stack) == 0)
        ::pthread_setattr_default_np(&attributes);
    ::pthread_attr_destroy(&attributes);
#endif
}

}  // namespace zetpa
