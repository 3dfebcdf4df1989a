#include "survey/survey_process.h"

#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <iterator>

namespace zetpa {
namespace {

constexpr int interrupt_signals[] = {SIGINT, SIGTERM, SIGHUP};

volatile std::sig_atomic_t caught_signal = 0;
std::timespec first_signal_at{};
struct sigaction inherited[std::size(interrupt_signals)];

// Signals this close to the first are the same request: `timeout` signals the process and
// then its whole group, and a terminal's Ctrl-C may come with a SIGHUP as it closes.
constexpr std::int64_t same_request_ns = 1'000'000'000;

std::int64_t nanoseconds_between(const std::timespec& a, const std::timespec& b) {
    return (static_cast<std::int64_t>(b.tv_sec) - a.tv_sec) * 1'000'000'000 +
           (b.tv_nsec - a.tv_nsec);
}

[[noreturn]] void end_by_signal(int signal_number) {
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
    std::_Exit(survey_status::interrupted(signal_number));  // should the signal be blocked
}

extern "C" void on_survey_interrupt(int signal_number) {
    std::timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    if (caught_signal == 0) {
        first_signal_at = now;
        caught_signal = signal_number;
        survey_stop.store(true, std::memory_order_relaxed);
        return;
    }
    if (nanoseconds_between(first_signal_at, now) <= same_request_ns) return;
    // The user insists long after the survey was asked to stop: end now, by the signal.
    end_by_signal(signal_number);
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

bool survey_pipe_closed() { return pipe_closed.load(std::memory_order_relaxed); }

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

void end_survey(int status, text_stream* file) {
    bool broken = false;
    for (text_stream* s : {file, &survey_output(), &survey_errors()}) {
        if (!s) continue;
        s->flush();
        broken = broken || s->broken_pipe();
    }
    // Lost output and bad usage outrank a closed pipe and a signal.
    bool failure = status == survey_status::bad_usage || status == survey_status::output_lost;
    if (!failure && broken) end_by_signal(SIGPIPE);
    if (!failure && caught_signal != 0) status = survey_status::interrupted(caught_signal);
    std::_Exit(status);
}

}  // namespace zetpa
