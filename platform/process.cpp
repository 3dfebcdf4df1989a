/*
 * Closes the streams first, then settles from their final state how the process ends, and leaves
 * the ending itself to the platform's half.
 */
#include "platform/process.h"

#include "platform/process_half.h"
#include "platform/text_stream.h"

namespace zetpa {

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

void end_process(int status, std::initializer_list<text_stream*> outputs, text_stream& errors) {
    bool broken_pipe = close_streams(outputs, errors);
    // Evaluated after the closing, so a failure or signal during it still counts: status 0 with
    // SIGINT (2) caught ends as 130.
    auto end = exit_status::settle_end(status, errors.lost_output(), broken_pipe,
                                       process_half::caught_signal());
    if (end.by_closed_pipe) end_by_signal(process_half::broken_pipe_signal);
    process_half::exit_with(end.status);
}

}  // namespace zetpa
