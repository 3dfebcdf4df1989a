#pragma once

// What a running child does with signals, read from /proc: for tests that send signals
// at given moments of a run and must know that one has been taken before the next.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "test_support/run_binary.h"

namespace zetpa::testing {

/// One line of /proc/PID/status, after its label; empty once the process is gone.
inline std::string process_status(pid_t pid, const std::string& label) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with(label + ":")) return line.substr(label.size() + 1);
    return "";
}

/// Whether a signal waits to be delivered to the process (false once it has ended).
inline bool signal_pending(pid_t pid) {
    if (has_ended(pid)) return false;
    for (const char* set : {"SigPnd", "ShdPnd"}) {
        std::string mask = process_status(pid, set);
        if (!mask.empty() && std::stoull(mask, nullptr, 16) != 0) return true;
    }
    return false;
}

/// Whether the process has a handler for the signal and waits in a system call: with its
/// only slow output a full pipe, it is blocked writing into it.
inline bool blocked_with_handler(pid_t pid, int signal_number) {
    std::string caught = process_status(pid, "SigCgt");
    if (caught.empty() || process_status(pid, "State").find('S') == std::string::npos) return false;
    return (std::stoull(caught, nullptr, 16) >> (signal_number - 1) & 1) != 0;
}

/// Sends a signal and waits until the process has taken it, so that the next one is a
/// second signal and not merged with it.
inline void send_and_wait_delivered(pid_t pid, int signal_number) {
    ASSERT_EQ(::kill(pid, signal_number), 0);
    ASSERT_TRUE(wait_until([&] { return !signal_pending(pid); })) << "signal " << signal_number;
}

}  // namespace zetpa::testing
