// A signal before the first spin: the programs catch it from their first instruction, so it
// ends them at once with what they have written so far and the signal's status, never by
// the signal's default action with their buffered text lost.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "test_support/capture.h"
#include "test_support/run_binary.h"

namespace zetpa::testing {
namespace {

// Whether the process waits in the opening of a FIFO that no one reads: its wait channel,
// or where the kernel does not tell that, the system call under way.
bool waits_for_fifo_reader(pid_t pid) {
    std::string proc = "/proc/" + std::to_string(pid);
    std::string channel;
    std::getline(std::ifstream(proc + "/wchan"), channel);
    if (channel == "wait_for_partner") return true;
    std::string call;
    std::ifstream(proc + "/syscall") >> call;
    return call == std::to_string(SYS_openat);
}

// Waits up to a minute; a child still running then is killed, and the test fails.
struct ending {
    int status = -1;  // exit status, or 128 + the signal that ended it
    bool by_signal = false;
};
ending wait_for_end(pid_t pid) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int wstatus = 0;
    pid_t got;
    while ((got = ::waitpid(pid, &wstatus, WNOHANG)) == 0 &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (got == 0) {
        ADD_FAILURE() << "the program did not end";
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &wstatus, 0);
    }
    if (WIFSIGNALED(wstatus)) return {128 + WTERMSIG(wstatus), true};
    return {WEXITSTATUS(wstatus), false};
}

TEST(StartupSignals, ASignalWhileAFileWaitsToOpenEndsWithWhatWasWritten) {
    // The banner is written before the log file is opened, ZETPA.INF while the options are
    // read, before the banner; the survey's CSV file before anything.
    scratch_dir reference_dir;
    std::string banner =
        run_zetpa({"-p", "-s1", "-w30", "no/such/folder/out.log"}, reference_dir).err;
    const std::string log_error = expected_bytes("ログファイルがオープンできません.\n");
    ASSERT_TRUE(banner.ends_with(log_error));
    banner.resize(banner.size() - log_error.size());

    struct case_ {
        const char* binary;
        std::vector<std::string> args;
        const char* fifo;
        int signal;
        std::string err;
    };
    const case_ cases[] = {
        {ZETPA_BINARY, {"-p", "-s1", "-w30", "-t", "out.log"}, "out.log", SIGTERM, banner},
        {ZETPA_BINARY, {"-p", "-s1", "-w30", "out.log"}, "out.log", SIGINT, banner},
        {ZETPA_BINARY, {"-p", "-s1", "-w30", "-T"}, "ZETPA.INF", SIGTERM, ""},
        {ZETPA_SURVEY_BINARY, {"--seeds", "0-9", "--csv", "rows.csv"}, "rows.csv", SIGINT, ""},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.args.back() + ", signal " + std::to_string(c.signal));
        scratch_dir dir;
        ASSERT_EQ(::mkfifo((dir / c.fifo).c_str(), 0600), 0);
        pid_t pid = spawn_program(c.binary, c.args, dir);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!waits_for_fifo_reader(pid) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(waits_for_fifo_reader(pid));
        ::kill(pid, c.signal);
        ending end = wait_for_end(pid);
        EXPECT_FALSE(end.by_signal);
        EXPECT_EQ(end.status, 128 + c.signal);
        EXPECT_EQ(read_file(dir / ".stdout"), "");  // no run, so no statistics after -t
        EXPECT_TRUE(read_file(dir / ".stderr") == c.err) << read_file(dir / ".stderr");
    }
}

}  // namespace
}  // namespace zetpa::testing
