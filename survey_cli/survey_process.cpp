#include "survey_cli/survey_process.h"

namespace zetpa {
namespace {

std::atomic<bool> pipe_closed{false};

// One runs inside a signal handler, the other in any thread's failed write: both only
// store to lock-free atomics.
void stop_survey() { survey_stop.store(true, std::memory_order_relaxed); }
void stop_survey_for_closed_pipe() {
    pipe_closed.store(true, std::memory_order_relaxed);
    stop_survey();
}

}  // namespace

text_stream& survey_output() {
    // Each write of the survey is a whole summary or a piece of many rows: it goes out
    // at once, whatever the output is.
    static text_stream out(1, text_stream::buffering::per_print, line_ends::lf);
    return out;
}

text_stream& survey_errors() {
    static text_stream err(2, text_stream::buffering::per_print, line_ends::lf);
    return err;
}

void stop_survey_on_broken_pipe() { end_quietly_on_broken_pipe(stop_survey_for_closed_pipe); }

bool survey_pipe_closed() { return pipe_closed.load(std::memory_order_relaxed); }

void catch_survey_interrupts() { catch_interrupts(stop_survey); }

void end_survey(int status, text_stream* file) {
    end_process(status, {file, &survey_output()}, survey_errors());
}

void end_survey_whole(int status, text_stream* file) {
    end_process(status, {file, &survey_output()}, survey_errors(), false);
}

}  // namespace zetpa
