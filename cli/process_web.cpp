#include <emscripten.h>

#include <csignal>

#include "cli/process.h"
#include "report/streams.h"

// The browser has no signals and no pipes: the page's Stop button reaches the module as
// a call of zetpa_interrupt between two slices of the run (report/descriptors_web.cpp),
// the way SIGINT reaches the console program, and the end of the process is a message to
// the page with the status.

namespace zetpa {
namespace {

int caught_signal = 0;
void (*stop_on_interrupt)() = nullptr;

// clang-format off
EM_JS(void, page_exit, (int status), {
    Module.zetpa_exit(status);
});
// clang-format on

[[noreturn]] void end_module(int status) {
    page_exit(status);
    emscripten_force_exit(status);
    __builtin_unreachable();
}

}  // namespace

void guard_standard_descriptors() {}

void end_quietly_on_broken_pipe(void (*stop)()) { text_stream::on_broken_pipe(stop); }

void fail_writes_past_file_size_limit() {}

void catch_interrupts(void (*stop)()) { stop_on_interrupt = stop; }

void end_by_signal(int signal_number) { end_module(exit_status::interrupted(signal_number)); }

void end_process(int status, std::initializer_list<text_stream*> outputs, text_stream& errors) {
    bool broken_pipe = close_streams(outputs, errors);
    auto end = exit_status::settle_end(status, errors.lost_output(), broken_pipe, caught_signal);
    end_module(end.status);
}

void end_process(int status) {
    end_process(status, {log_file(), info_file(), &standard_output()}, standard_error());
}

}  // namespace zetpa

/// The page's Stop, as SIGINT: the run ends after the spin under way. Before the run has
/// asked for interrupts, it ends the process at once, as SIGINT's default action does;
/// a second Stop is the same request as the first.
extern "C" EMSCRIPTEN_KEEPALIVE void zetpa_interrupt() {
    using namespace zetpa;
    if (!stop_on_interrupt) end_by_signal(SIGINT);
    if (caught_signal != 0) return;
    caught_signal = SIGINT;
    stop_on_interrupt();
}
