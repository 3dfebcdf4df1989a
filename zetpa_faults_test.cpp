// Faults and interruptions: lost output is reported and never ends with status 0, a
// signal ends the run cleanly, closed descriptors and closed pipes do no harm.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "test_support/capture.h"
#include "test_support/run_binary.h"

namespace zetpa::testing {
namespace {

namespace fs = std::filesystem;

std::string after_finish_message(const std::string& err) {
    auto at = err.find(expected_bytes("終了しました."));
    if (at == std::string::npos) return "<no finish message>";
    return err.substr(err.find("\r\n", at) + 2);
}

spawn_setup stdout_to(const char* path) {
    return [path](posix_spawn_file_actions_t& a) {
        posix_spawn_file_actions_addopen(&a, 1, path, O_WRONLY, 0);
    };
}

TEST(Faults, FailedWritesAreReportedInOrderWithStatusThree) {
    struct row {
        std::vector<std::string> args;
        bool log_full, info_full, stdout_full;
        std::string messages;  // UTF-8, after the finish message
    };
    const row rows[] = {
        {{"-p", "-s1", "-w30", "-t"}, false, false, true, "標準出力に書き込めません.\n"},
        {{"-p", "-s1", "-w30", "-T", "out.log"},
         true,
         true,
         false,
         "ログファイル(out.log)に書き込めません.\n情報出力用ファイル(ZETPA.INF)に書き込めません.\n"},
        {{"-p", "-s1", "-w30", "-t", "out.log"},
         true,
         false,
         true,
         "ログファイル(out.log)に書き込めません.\n標準出力に書き込めません.\n"},
        {{"-s1", "-w30", "-B"},
         false,
         true,
         false,
         "\x1b[31m情報出力用ファイル(ZETPA.INF)に書き込めません.\x1b[0m\n"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.messages);
        scratch_dir dir;
        if (r.log_full) fs::create_symlink("/dev/full", dir / "out.log");
        if (r.info_full) fs::create_symlink("/dev/full", dir / "ZETPA.INF");
        process_result p =
            run_zetpa(r.args, dir, r.stdout_full ? stdout_to("/dev/full") : spawn_setup{});
        EXPECT_EQ(p.status, 3);
        EXPECT_EQ(after_finish_message(p.err), expected_bytes(r.messages));
    }
}

TEST(Faults, ClosedStandardDescriptorsAreNotReused) {
    // Runs long enough that standard error (progress lines) and standard output (list
    // lines) fill blocks and write them while the files are still open.
    scratch_dir dir;
    const std::string expected = run_zetpa({"-p", "-s1", "-w20000"}, dir).out;
    // Standard error closed: the log file must not become descriptor 2, or progress
    // lines would land in it. Nothing can be said about standard error itself.
    process_result p =
        run_zetpa({"-p", "-s1", "-w20000", "out.log"}, dir,
                  [](posix_spawn_file_actions_t& a) { posix_spawn_file_actions_addclose(&a, 2); });
    EXPECT_EQ(p.status, 0);
    EXPECT_TRUE(read_file(dir / "out.log") == expected);
    // Standard output closed: ZETPA.INF must not become descriptor 1; the lost results
    // are reported.
    p = run_zetpa({"-p", "-s1", "-w20000", "-T"}, dir,
                  [](posix_spawn_file_actions_t& a) { posix_spawn_file_actions_addclose(&a, 1); });
    EXPECT_EQ(p.status, 3);
    EXPECT_EQ(after_finish_message(p.err), expected_bytes("標準出力に書き込めません.\n"));
    std::string info = read_file(dir / "ZETPA.INF");
    EXPECT_EQ(info.substr(0, 2), "\r\n");
    EXPECT_EQ(info.find("  175"), std::string::npos);
}

std::int64_t figure(const std::string& report, const std::string& label_utf8) {
    std::string label = expected_bytes(label_utf8);
    auto at = report.find(label);
    if (at == std::string::npos) return -1;
    return std::stoll(report.substr(at + label.size()));
}

TEST(Faults, SignalsEndTheRunLikeALimit) {
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal_number);
        scratch_dir dir;
        pid_t pid = spawn_zetpa({"-p", "-s1", "-n0", "-t", "out.log"}, dir);
        // Wait until the run is well under way: the log has taken a few blocks.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while ((!fs::exists(dir / "out.log") || fs::file_size(dir / "out.log") < 4096) &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ::kill(pid, signal_number);
        process_result p = finish_zetpa(pid, dir);
        EXPECT_EQ(p.status, 128 + signal_number);

        // The log holds every jackpot up to the stop, as a run to that jackpot writes it.
        std::string log = read_file(dir / "out.log");
        std::int64_t jackpots = 0;
        for (char c : log) jackpots += c == '\n';
        ASSERT_GT(jackpots, 100);
        EXPECT_EQ(log.substr(log.size() - 2), "\r\n");
        std::string at_last =
            run_zetpa({"-p", "-s1", "-t", "-w" + std::to_string(jackpots)}, dir).out;
        EXPECT_EQ(at_last.substr(0, log.size()), log);

        // The report counts the spins up to the stop: at least to the last jackpot, and
        // fewer than the next one needs.
        std::string next =
            run_zetpa({"-p", "-s1", "-t", "-w" + std::to_string(jackpots + 1)}, dir).out;
        EXPECT_EQ(figure(p.out, "大当り回数："), jackpots);
        std::int64_t spins = figure(p.out, "総回転数：");
        EXPECT_GE(spins, figure(at_last, "総回転数："));
        EXPECT_LT(spins, figure(next, "総回転数："));
        EXPECT_EQ(after_finish_message(p.err), "");
    }
}

// Waits for a child for at most `limit`; kills it when it does not end in time.
bool ended_within(pid_t pid, std::chrono::seconds limit, int& status) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    int wstatus = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        if (::waitpid(pid, &wstatus, WNOHANG) == pid) {
            status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &wstatus, 0);
    return false;
}

TEST(Faults, ClosedPipeEndsTheRunQuietly) {
    // Even when the parent ignores SIGPIPE, as some do, zetpa ends as Unix tools end.
    for (bool parent_ignores : {false, true}) {
        SCOPED_TRACE(parent_ignores);
        scratch_dir dir;
        int p[2];
        ASSERT_EQ(::pipe2(p, O_CLOEXEC), 0);
        struct sigaction ignore {
        }, old{};
        ignore.sa_handler = parent_ignores ? SIG_IGN : SIG_DFL;
        ::sigaction(SIGPIPE, &ignore, &old);
        pid_t pid = spawn_zetpa({"-p", "-s1", "-n0"}, dir, [&](posix_spawn_file_actions_t& a) {
            posix_spawn_file_actions_adddup2(&a, p[1], 1);
        });
        ::sigaction(SIGPIPE, &old, nullptr);
        ::close(p[1]);
        // Read the first three lines, like head -3, then close the pipe.
        std::string got;
        char c;
        while (std::count(got.begin(), got.end(), '\n') < 3 && ::read(p[0], &c, 1) == 1) got += c;
        ::close(p[0]);
        EXPECT_EQ(got, "  175\r\n   12\r\n    8\r\n");
        int status = -1;
        ASSERT_TRUE(ended_within(pid, std::chrono::seconds(20), status));
        EXPECT_EQ(status, 128 + SIGPIPE);
        EXPECT_EQ(read_file(dir / ".stderr").find(expected_bytes("書き込めません")),
                  std::string::npos);
    }
}

TEST(Faults, ClosedPipeLosesNothingOfTheFiles) {
    // The final report to a closed pipe fails with a full block while the log file still
    // holds its last one: the log must be complete all the same.
    scratch_dir dir;
    run_zetpa({"-p", "-s1", "-n3000000", "reference.log"}, dir);
    int p[2];
    ASSERT_EQ(::pipe2(p, O_CLOEXEC), 0);
    ::close(p[0]);
    process_result r = run_zetpa(
        {"-p", "-s1", "-n3000000", "-t", "out.log"}, dir,
        [&](posix_spawn_file_actions_t& a) { posix_spawn_file_actions_adddup2(&a, p[1], 1); });
    ::close(p[1]);
    EXPECT_EQ(r.status, 128 + SIGPIPE);
    EXPECT_TRUE(read_file(dir / "out.log") == read_file(dir / "reference.log"));
    EXPECT_EQ(r.err.find(expected_bytes("書き込めません")), std::string::npos);
}

TEST(Faults, SignalsIgnoredByTheParentStayIgnored) {
    // As under nohup: a hangup must not end the run.
    scratch_dir dir;
    struct sigaction ignore {
    }, old{};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGHUP, &ignore, &old);
    pid_t pid = spawn_zetpa({"-p", "-s1", "-n0", "out.log"}, dir);
    ::sigaction(SIGHUP, &old, nullptr);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while ((!fs::exists(dir / "out.log") || fs::file_size(dir / "out.log") < 4096) &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ::kill(pid, SIGHUP);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    int wstatus = 0;
    EXPECT_EQ(::waitpid(pid, &wstatus, WNOHANG), 0) << "the hangup ended the run";
    ::kill(pid, SIGINT);
    EXPECT_EQ(finish_zetpa(pid, dir).status, 128 + SIGINT);
}

}  // namespace
}  // namespace zetpa::testing
