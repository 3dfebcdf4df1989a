// How a process ends once its streams are closed: the order of precedence between a
// failure, output lost on standard error, a closed pipe and a caught signal.

#include "platform/process.h"

#include <gtest/gtest.h>

namespace zetpa {
namespace {

TEST(ProcessEnd, FailuresOutrankAClosedPipeWhichOutranksASignal) {
    struct row {
        int status;
        bool errors_lost, broken_pipe;
        int caught_signal;
        int expected_status;
        bool by_closed_pipe;
    };
    const row rows[] = {
        {0, false, false, 0, 0, false},
        {0, true, false, 0, 3, false},     // lost standard error: only the status says it
        {0, false, true, 0, 0, true},      // a closed pipe alone: SIGPIPE
        {0, true, true, 0, 3, false},      // lost standard error hides behind no closed pipe
        {0, false, false, 2, 130, false},  // a caught SIGINT
        {0, true, false, 15, 3, false},
        {0, false, true, 15, 0, true},  // the closed pipe, not the signal
        {0, true, true, 1, 3, false},
        {3, false, true, 0, 3, false},  // lost output
        {1, true, true, 2, 1, false},   // a start-up failure keeps its own status
        {2, false, true, 15, 2, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(::testing::Message()
                     << r.status << (r.errors_lost ? " errors lost" : "")
                     << (r.broken_pipe ? " closed pipe" : "") << " signal " << r.caught_signal);
        exit_status::process_end end =
            exit_status::settle_end(r.status, r.errors_lost, r.broken_pipe, r.caught_signal);
        EXPECT_EQ(end.status, r.expected_status);
        EXPECT_EQ(end.by_closed_pipe, r.by_closed_pipe);
    }
}

}  // namespace
}  // namespace zetpa
