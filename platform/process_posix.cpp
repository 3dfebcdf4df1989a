// The POSIX half of the process layer: signals, and the end by _exit.

#include "platform/process.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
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

// Signals this close to the first are one request: timeout(1), for one, sends its signal
// to the process and then to its whole group, and a key press may reach several
// processes of a pipeline at once.
constexpr std::int64_t same_request_ns = 1'000'000'000;

// The handler's state, in lock-free atomics: in the multi-threaded survey the handler may
// run in two threads at once (a burst of signals before the threads that block them have
// started, or the summary's).
std::atomic<int> caught_signal_number{0};
// What the first signal does; stored before the handlers are set.
std::atomic<void (*)()> stop_on_interrupt{nullptr};
// When the first signal came, in nanoseconds of the monotonic clock; 0 until the handler
// of the first signal has stored it.
std::atomic<std::int64_t> first_signal_at{0};
static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<void (*)()>::is_always_lock_free);
static_assert(std::atomic<std::int64_t>::is_always_lock_free);

std::int64_t monotonic_now() {
    std::timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    std::int64_t ns = static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
    return ns > 0 ? ns : 1;
}

// The three signals block one another while it runs in one thread, so it never
// interrupts itself; in two threads at once, the exchange makes exactly one of them the
// first, and the first signal's status is the one kept.
extern "C" void on_interrupt(int signal_number) {
    std::int64_t now = monotonic_now();
    int none = 0;
    if (caught_signal_number.compare_exchange_strong(none, signal_number)) {
        first_signal_at.store(now);
        if (void (*stop)() = stop_on_interrupt.load()) stop();
        return;
    }
    // A first signal whose time is not stored yet came just now; one whose handler read
    // the clock a little later may even lie ahead of this one's.
    std::int64_t first = first_signal_at.load();
    if (first == 0 || now - first <= same_request_ns) return;
    // The user insists long after the run was asked to end: end now, by the signal.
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
    stop_on_interrupt.store(stop);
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

bool interrupt_caught() { return caught_signal_number.load() != 0; }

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

int process_half::caught_signal() { return caught_signal_number.load(); }

void process_half::exit_with(int status) { ::_exit(status); }

}  // namespace zetpa
