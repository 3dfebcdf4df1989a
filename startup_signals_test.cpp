// A signal before the first spin: the programs catch it from their first instruction, so it
// ends them at once with what they have written so far and the signal's status, never by
// the signal's default action with their buffered text lost.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>

#include <fstream>
#include <string>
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
        ASSERT_TRUE(wait_until([&] { return waits_for_fifo_reader(pid); }));
        ::kill(pid, c.signal);
        process_result end = finish_in_time(pid, dir);
        EXPECT_FALSE(end.by_signal);
        EXPECT_EQ(end.status, 128 + c.signal);
        EXPECT_EQ(end.out, "");  // no run, so no statistics after -t
        EXPECT_TRUE(end.err == c.err) << end.err;
    }
}

}  // namespace
}  // namespace zetpa::testing
