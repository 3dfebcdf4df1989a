/*
 * Passes the caller's own report back unwrapped, so it must outlive the run.
 */
#include "cli/run_watch.h"

namespace zetpa {

run_events& watch_run(run_events& report, const run_limits&, const random_source&) {
    return report;
}

}  // namespace zetpa
