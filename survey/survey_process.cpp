#include "survey/survey_process.h"

#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <iterator>

namespace zetpa {
namespace {

constexpr int interrupt_signals[] = {SIGINT, SIGTERM, SIGHUP};

volatile std::sig_atomic_t caught_signal = 0;
struct sigaction inherited[std::size(interrupt_signals)];

extern "C" void on_survey_interrupt(int signal_number) {
    if (caught_signal != 0) {
        // The survey is already ending and the user insists: end now, by the signal.
        std::signal(signal_number, SIG_DFL);
        std::raise(signal_number);
        return;
    }
    caught_signal = signal_number;
    survey_stop.store(true, std::memory_order_relaxed);
}

std::atomic<bool> pipe_closed{false};

void stop_survey() {
    pipe_closed.store(true, std::memory_order_relaxed);
    survey_stop.store(true, std::memory_order_relaxed);
}

}  // namespace

text_stream& survey_output() {
    // Each write of the survey is a whole summary or a piece of many rows: it goes out
    // at once, whatever the output is.
    static text_stream out(STDOUT_FILENO, text_stream::buffering::per_print, line_ends::lf);
    return out;
}

text_stream& survey_errors() {
    static text_stream err(STDERR_FILENO, text_stream::buffering::per_print, line_ends::lf);
    return err;
}

void stop_survey_on_broken_pipe() {
    std::signal(SIGPIPE, SIG_IGN);
    text_stream::on_broken_pipe(stop_survey);
}

bool survey_pipe_closed() {
    return pipe_closed.load(std::memory_order_relaxed);
}

void catch_survey_interrupts() {
    struct sigaction action {};
    action.sa_handler = on_survey_interrupt;
    sigemptyset(&action.sa_mask);
    for (int s : interrupt_signals) sigaddset(&action.sa_mask, s);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(interrupt_signals); ++i) {
        ::sigaction(interrupt_signals[i], nullptr, &inherited[i]);
        if (inherited[i].sa_handler != SIG_IGN) ::sigaction(interrupt_signals[i], &action, nullptr);
    }
}

int release_survey_interrupts() {
    for (std::size_t i = 0; i < std::size(interrupt_signals); ++i)
        ::sigaction(interrupt_signals[i], &inherited[i], nullptr);
    return caught_signal;
}

void end_survey(int status, text_stream* file) {
    bool broken = false;
    for (text_stream* s : {file, &survey_output(), &survey_errors()}) {
        if (!s) continue;
        s->flush();
        broken = broken || s->broken_pipe();
    }
    if (broken) {
        std::signal(SIGPIPE, SIG_DFL);
        std::raise(SIGPIPE);
    }
    std::_Exit(status);
}

}  // namespace zetpa
