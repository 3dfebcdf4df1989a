#include "platform/process.h"

#include <atomic>
#include <cstdint>

#include "platform/process_half.h"
#include "platform/text_stream.h"

namespace zetpa {
namespace {

// Interrupts this close to the first are one request: timeout(1), for one, sends its
// signal to the process and then to its whole group, a key press may reach several
// processes of a pipeline at once, and a tool may send its console event twice.
constexpr std::int64_t same_request_ns = 1'000'000'000;

// The handlers' state, in lock-free atomics: a handler may run in two threads at once (on
// POSIX a burst of signals before the threads that block them have started; on Windows
// each console event comes on a thread of its own).
std::atomic<int> caught_signal_number{0};
// What the first interrupt does; stored before the handlers are set.
std::atomic<void (*)()> stop_on_interrupt{nullptr};
// When the first interrupt came; 0 until the handler of the first has stored it.
std::atomic<std::int64_t> first_signal_at{0};
static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<void (*)()>::is_always_lock_free);
static_assert(std::atomic<std::int64_t>::is_always_lock_free);

}  // namespace

void process_half::set_interrupt_stop(void (*stop)()) { stop_on_interrupt.store(stop); }

// The exchange makes exactly one handler the first, and the first interrupt's status is
// the one kept.
process_half::interrupt_is process_half::take_interrupt(int signal_number) {
    const std::int64_t now = monotonic_ns();
    int none = 0;
    if (caught_signal_number.compare_exchange_strong(none, signal_number)) {
        first_signal_at.store(now);
        if (void (*stop)() = stop_on_interrupt.load()) stop();
        return interrupt_is::first;
    }
    // A first interrupt whose time is not stored yet came just now; one whose handler
    // read the clock a little later may even lie ahead of this one's.
    const std::int64_t first = first_signal_at.load();
    if (first == 0 || now - first <= same_request_ns) return interrupt_is::same_request;
    return interrupt_is::insisting;
}

int process_half::caught_signal() { return caught_signal_number.load(); }

bool interrupt_caught() { return caught_signal_number.load() != 0; }

bool close_streams(std::initializer_list<text_stream*> outputs, text_stream& errors) {
    bool broken_pipe = false;
    for (text_stream* s : outputs) {
        if (!s) continue;
        s->close();
        broken_pipe = broken_pipe || s->broken_pipe();
    }
    errors.close();
    return broken_pipe || errors.broken_pipe();
}

void end_process(int status, std::initializer_list<text_stream*> outputs, text_stream& errors,
                 bool signal_counts) {
    bool broken_pipe = close_streams(outputs, errors);
    auto end = exit_status::settle_end(status, errors.lost_output(), broken_pipe,
                                       signal_counts ? process_half::caught_signal() : 0);
    if (end.by_closed_pipe) end_by_signal(process_half::broken_pipe_signal);
    process_half::exit_with(end.status);
}

}  // namespace zetpa
