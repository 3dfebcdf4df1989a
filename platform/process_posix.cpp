// The POSIX half of the process layer: signals, and the end by _exit.

#include "platform/process.h"

#include <fcntl.h>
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

// Signals this close to the first are one request: timeout(1), for one, sends its signal
// to the process and then to its whole group, and a key press may reach several
// processes of a pipeline at once.
constexpr std::int64_t same_request_ns = 1'000'000'000;

volatile std::sig_atomic_t caught_signal_number = 0;
// What the first signal does; set before the handlers are.
void (*stop_on_interrupt)() = nullptr;
// When the first signal came; written by the handler only, before caught_signal_number.
std::timespec first_signal_at{};

std::int64_t nanoseconds_between(const std::timespec& from, const std::timespec& to) {
    return (static_cast<std::int64_t>(to.tv_sec) - from.tv_sec) * 1'000'000'000 +
           (to.tv_nsec - from.tv_nsec);
}

// The three signals block one another while it runs, so it never interrupts itself.
extern "C" void on_interrupt(int signal_number) {
    std::timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    if (caught_signal_number == 0) {
        first_signal_at = now;
        caught_signal_number = signal_number;
        stop_on_interrupt();
        return;
    }
    if (nanoseconds_between(first_signal_at, now) <= same_request_ns) return;
    // The user insists long after the run was asked to end: end now, by the signal.
    end_by_signal(signal_number);
}

}  // namespace

void guard_standard_descriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free number is taken, and every lower one is open by now.
        int taken = ::open("/dev/null", O_RDONLY);
        if (taken != fd && taken >= 0) ::close(taken);
    }
}

void end_quietly_on_broken_pipe(void (*stop)()) {
    std::signal(SIGPIPE, SIG_IGN);
    text_stream::on_broken_pipe(stop);
}

void fail_writes_past_file_size_limit() { std::signal(SIGXFSZ, SIG_IGN); }

void catch_interrupts(void (*stop)()) {
    stop_on_interrupt = stop;
    struct sigaction action {};
    action.sa_handler = on_interrupt;
    sigemptyset(&action.sa_mask);
    for (int s : interrupt_signals) sigaddset(&action.sa_mask, s);
    action.sa_flags = SA_RESTART;
    for (int s : interrupt_signals) {
        struct sigaction inherited {};
        ::sigaction(s, nullptr, &inherited);
        if (inherited.sa_handler != SIG_IGN) ::sigaction(s, &action, nullptr);
    }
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

int process_half::caught_signal() { return caught_signal_number; }

void process_half::exit_with(int status) { ::_exit(status); }

}  // namespace zetpa
