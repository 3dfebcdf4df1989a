// Bursts of interrupt signals, sent from another process, at zetpa-survey's many threads:
// however they interleave, they are one request that stops the survey between runs, and
// the process ends with its summary and the status of one of the burst's signals.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "test_support/run_survey.h"

namespace zetpa::testing {
namespace {

// Sends `signals` to `pid` one right after the other from a child process of its own, the
// way another program (timeout, kill, a shell's job control) would; returns when the child
// has sent them all.
void send_burst(pid_t pid, const std::vector<int>& signals) {
    pid_t sender = ::fork();
    if (sender == 0) {
        for (int s : signals) ::kill(pid, s);
        ::_exit(0);
    }
    ASSERT_GT(sender, 0);
    int status = 0;
    ::waitpid(sender, &status, 0);
}

// Waits until the survey has written its CSV header: it catches interrupts by then.
bool wait_until_running(const scratch_dir& dir, pid_t pid) {
    return wait_until([&] { return has_ended(pid) || !read_file(dir / "rows.csv").empty(); }) &&
           !has_ended(pid);
}

// The signals that a thread of `pid` blocks, from its line "SigBlk:" in /proc.
std::uint64_t blocked_signals(pid_t pid, const std::string& thread) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/task/" + thread + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("SigBlk:", 0) == 0) return std::stoull(line.substr(7), nullptr, 16);
    return 0;
}

TEST(SignalBursts, OnlyTheMainThreadTakesInterrupts) {
    if (!std::filesystem::exists("/proc/self/task")) GTEST_SKIP() << "no /proc";
    scratch_dir dir;
    pid_t pid = spawn_program(
        ZETPA_SURVEY_BINARY,
        {"--spins", "0", "--jackpots", "20000", "--threads", "4", "--csv", "rows.csv"}, dir);
    ASSERT_TRUE(wait_until_running(dir, pid));
    auto bit = [](int s) { return std::uint64_t{1} << (s - 1); };
    const std::uint64_t interrupts = bit(SIGINT) | bit(SIGTERM) | bit(SIGHUP);
    int workers = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
        std::string thread = entry.path().filename().string();
        std::uint64_t blocked = blocked_signals(pid, thread);
        if (thread == std::to_string(pid)) {
            EXPECT_EQ(blocked & interrupts, 0u) << "the main thread";
        } else {
            ++workers;
            EXPECT_EQ(blocked & interrupts, interrupts) << "thread " << thread;
        }
    }
    EXPECT_GE(workers, 1);
    ::kill(pid, SIGINT);
    EXPECT_EQ(finish_in_time(pid, dir).status, 128 + SIGINT);
}

TEST(SignalBursts, OneRequestHoweverTheSignalsOfABurstInterleave) {
    struct burst {
        const char* name;
        std::vector<int> signals;
    };
    const burst bursts[] = {
        {"two the same", {SIGTERM, SIGTERM}},
        {"two different", {SIGTERM, SIGINT}},
        {"several the same", {SIGINT, SIGINT, SIGINT, SIGINT, SIGINT, SIGINT}},
        {"several different", {SIGHUP, SIGTERM, SIGINT, SIGHUP, SIGTERM, SIGINT, SIGHUP}},
    };
    // Each burst many times: a race between the handlers of two threads is a matter of
    // microseconds, and every repetition is a new chance for it.
    constexpr int repetitions = 25;
    for (const burst& b : bursts) {
        SCOPED_TRACE(b.name);
        for (int i = 0; i < repetitions; ++i) {
            scratch_dir dir;
            // Long enough to be far from done when the burst comes, on more threads than
            // there are signals.
            pid_t pid = spawn_program(
                ZETPA_SURVEY_BINARY,
                {"--spins", "0", "--jackpots", "20000", "--threads", "16", "--csv", "rows.csv"},
                dir);
            ASSERT_TRUE(wait_until_running(dir, pid));
            send_burst(pid, b.signals);
            process_result r = finish_in_time(pid, dir);
            ASSERT_FALSE(r.by_signal) << "repetition " << i << ": killed by " << r.status - 128;
            bool status_of_the_burst = false;
            for (int s : b.signals) status_of_the_burst |= r.status == 128 + s;
            EXPECT_TRUE(status_of_the_burst) << "repetition " << i << ": status " << r.status;
            EXPECT_EQ(r.out.rfind("PARTIAL survey: ", 0), 0u) << "repetition " << i;
            EXPECT_EQ(r.err.rfind("zetpa-survey: stopped after ", 0), 0u)
                << "repetition " << i << ": " << r.err;
            if (::testing::Test::HasFailure()) return;
        }
    }
}

}  // namespace
}  // namespace zetpa::testing
