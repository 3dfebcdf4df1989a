/*
 * Asks the terminal, scheduler, resource limits and environment anew on each call; the only state
 * it changes is the process's own thread defaults, and the stack cap set there is also the unit
 * threads_within_limits counts in, so the cap goes first.
 */
#include <pthread.h>
#include <sched.h>
#if __has_include(<malloc.h>)
#include <malloc.h>
#endif
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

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

namespace {

constexpr std::size_t most_stack = std::size_t{256} << 10;

}  // namespace

void spare_thread_address_space() {
#ifdef M_ARENA_MAX
    ::mallopt(M_ARENA_MAX, 1);
#endif
#ifdef __GLIBC__
    pthread_attr_t attributes;
    if (::pthread_getattr_default_np(&attributes) != 0) return;
    std::size_t stack = 0;
    // Only ever lowers the default: a stack already at or below the cap keeps its size.
    if (::pthread_attr_getstacksize(&attributes, &stack) == 0 && stack > most_stack &&
        ::pthread_attr_setstacksize(&attributes, most_stack) == 0)
        ::pthread_setattr_default_np(&attributes);
    ::pthread_attr_destroy(&attributes);
#endif
}

int threads_within_limits(int wanted) {
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return wanted;
    // A limit of 64 MiB leaves 16 MiB for stacks, so at most 64 threads; one below 1 MiB gives 0,
    // and a pool's tasks then run on the thread that waits.
    const auto room = static_cast<std::uint64_t>(limit.rlim_cur) / 4 / most_stack;
    return static_cast<int>(std::min<std::uint64_t>(static_cast<std::uint64_t>(wanted), room));
}

std::string messages_locale() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* value = std::getenv(name); value && *value) return value;
    return {};
}

std::string messages_languages() {
    const char* value = std::getenv("LANGUAGE");
    // A std::string must not be built from null.
    return value ? value : "";
}

}  // namespace zetpa
