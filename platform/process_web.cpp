// The browser's half of the process layer. The page has no signals and no pipes: its Stop
// button reaches the module as a call of zetpa_interrupt between two slices of the run
// (descriptors_web.cpp), the way SIGINT reaches the console program, and the end of the
// process is a message to the page with the status.

#include <emscripten.h>

#include <csignal>
#include <cstdint>

#include "platform/descriptors_web.h"
#include "platform/process.h"
#include "platform/process_half.h"
#include "platform/text_stream.h"

namespace zetpa {
namespace {

bool interrupts_caught = false;  // catch_interrupts has been called

// clang-format off
EM_JS(void, page_exit, (int status), {
    Module.zetpa_exit(status);
});
// clang-format on

}  // namespace

void guard_standard_descriptors() {}

void end_quietly_on_broken_pipe(void (*stop)()) { text_stream::on_broken_pipe(stop); }

void fail_writes_past_file_size_limit() {}

void catch_interrupts(void (*stop)()) {
    process_half::set_interrupt_stop(stop);
    interrupts_caught = true;
}

// The module has one thread: there is nothing to block the interrupts in.
void call_with_interrupts_blocked(void (*call)(void*), void* context) { call(context); }

void end_by_signal(int signal_number) {
    process_half::exit_with(exit_status::interrupted(signal_number));
}

namespace process_half {

std::int64_t monotonic_ns() { return static_cast<std::int64_t>(emscripten_get_now() * 1e6) + 1; }

// The page is given what was written and then hears of the end; the module's stack is
// then unwound for good.
void exit_with(int status) {
    send_written();
    page_exit(status);
    emscripten_force_exit(status);
    __builtin_unreachable();
}

}  // namespace process_half
}  // namespace zetpa

/// The page's Stop, as SIGINT: the run ends after the spin under way. Before the run has
/// asked for interrupts it ends the process at once, as SIGINT's default action does; a
/// second Stop is the same request as the first, however late: the page has no write
/// that never finishes to end.
extern "C" EMSCRIPTEN_KEEPALIVE void zetpa_interrupt() {
    using namespace zetpa;
    if (!interrupts_caught) end_by_signal(SIGINT);
    process_half::take_interrupt(SIGINT);
}
