#pragma once

// The Windows codes that the platform layer translates into the program's own terms,
// declared here so that their tests can reach every code, also those that Wine never
// produces (error 232, Ctrl-Break).

#include "platform/descriptors.h"

namespace zetpa {

/// What a failed WriteFile's GetLastError means to a stream: a closed pipe (the reader
/// closed its end: 232 on Windows, 233 under Wine, 109 once it is gone) or a failure.
write_outcome::kind outcome_of_write_error(unsigned long error);

/// The signal that a console control event stands for, as its exit status tells (128 +
/// it): Ctrl-C is SIGINT, Ctrl-Break the C runtime's SIGBREAK, closing the console window
/// a hangup; 0 for an event that ends no run.
int signal_for_event(unsigned long event);

}  // namespace zetpa
