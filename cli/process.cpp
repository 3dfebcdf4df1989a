#include "cli/process.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <iterator>

#include "report/streams.h"
#include "sim/stop_request.h"

namespace zetpa {
namespace {

constexpr int interrupt_signals[] = {SIGINT, SIGTERM, SIGHUP};

volatile std::sig_atomic_t caught_signal = 0;

// The actions the interrupt signals had before the run, restored after it.
struct sigaction inherited[std::size(interrupt_signals)];

extern "C" void on_interrupt(int signal_number) {
    if (caught_signal != 0) {
        // The run is already ending and the user insists: end now, by the signal.
        std::signal(signal_number, SIG_DFL);
        std::raise(signal_number);
        return;
    }
    caught_signal = signal_number;
    request_stop();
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

void end_quietly_on_broken_pipe() {
    std::signal(SIGPIPE, SIG_IGN);
    text_stream::on_broken_pipe(request_stop);
}

void catch_interrupts() {
    struct sigaction action {};
    action.sa_handler = on_interrupt;
    sigemptyset(&action.sa_mask);
    for (int s : interrupt_signals) sigaddset(&action.sa_mask, s);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(interrupt_signals); ++i) {
        ::sigaction(interrupt_signals[i], nullptr, &inherited[i]);
        if (inherited[i].sa_handler != SIG_IGN) ::sigaction(interrupt_signals[i], &action, nullptr);
    }
}

int release_interrupts() {
    for (std::size_t i = 0; i < std::size(interrupt_signals); ++i)
        ::sigaction(interrupt_signals[i], &inherited[i], nullptr);
    return caught_signal;
}

void end_process(int status) {
    flush_all_streams();
    if (any_broken_pipe()) {
        std::signal(SIGPIPE, SIG_DFL);
        std::raise(SIGPIPE);
    }
    std::_Exit(status);
}

}  // namespace zetpa
