// The POSIX half of the process layer: signals, and the end by _exit.

#include "platform/process.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <ctime>

#include "platform/process_half.h"
#include "platform/text_stream.h"

namespace zetpa {
namespace {

constexpr int interrupt_signals[] = {SIGINT, SIGTERM, SIGHUP};
static_assert(SIGPIPE == process_half::broken_pipe_signal);

// The three signals block one another while it runs in one thread, so it never
// interrupts itself.
extern "C" void on_interrupt(int signal_number) {
    // The user insists long after the run was asked to end: end now, by the signal.
    if (process_half::take_interrupt(signal_number) == process_half::interrupt_is::insisting)
        end_by_signal(signal_number);
}

}  // namespace

void guard_standard_descriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free number is taken, and every lower one is open by now. A directory:
        // writes to it fail, and a name that reaches it (/dev/stdout, /dev/fd/2) cannot be
        // opened for writing, where /dev/null would take the output and lose it.
        int taken = ::open("/", O_RDONLY | O_DIRECTORY);
        if (taken != fd && taken >= 0) ::close(taken);
    }
}

void end_quietly_on_broken_pipe(void (*stop)()) {
    std::signal(SIGPIPE, SIG_IGN);
    text_stream::on_broken_pipe(stop);
}

void fail_writes_past_file_size_limit() { std::signal(SIGXFSZ, SIG_IGN); }

void catch_interrupts(void (*stop)()) {
    process_half::set_interrupt_stop(stop);
    struct sigaction action {};
    action.sa_handler = on_interrupt;
    sigemptyset(&action.sa_mask);
    for (int s : interrupt_signals) sigaddset(&action.sa_mask, s);
    // No SA_RESTART: a call that waits (opening a FIFO that no one reads, before the run)
    // returns, so that the program can end; the calls that the streams make go on after
    // an interruption themselves.
    action.sa_flags = 0;
    for (int s : interrupt_signals) {
        struct sigaction inherited {};
        ::sigaction(s, nullptr, &inherited);
        if (inherited.sa_handler != SIG_IGN) ::sigaction(s, &action, nullptr);
    }
}

void call_with_interrupts_blocked(void (*call)(void*), void* context) {
    sigset_t interrupts, saved;
    sigemptyset(&interrupts);
    for (int s : interrupt_signals) sigaddset(&interrupts, s);
    ::pthread_sigmask(SIG_BLOCK, &interrupts, &saved);
    call(context);
    ::pthread_sigmask(SIG_SETMASK, &saved, nullptr);
}

void end_by_signal(int signal_number) {
    struct sigaction by_default {};
    by_default.sa_handler = SIG_DFL;
    sigemptyset(&by_default.sa_mask);
    ::sigaction(signal_number, &by_default, nullptr);
    sigset_t just_this;
    sigemptyset(&just_this);
    sigaddset(&just_this, signal_number);
    ::sigprocmask(SIG_UNBLOCK, &just_this, nullptr);
    ::raise(signal_number);
    ::_exit(exit_status::interrupted(signal_number));
}

std::int64_t process_half::monotonic_ns() {
    std::timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    std::int64_t ns = static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
    return ns > 0 ? ns : 1;
}

void process_half::exit_with(int status) { ::_exit(status); }

}  // namespace zetpa
