// Faults and interruptions: lost output is reported and never ends with status 0 nor
// hides behind another status, what a file or pipe holds is an exact prefix of what was
// written, a signal ends the run cleanly, closed descriptors and closed pipes do no harm.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "test_support/capture.h"
#include "test_support/figures.h"
#include "test_support/run_binary.h"
#include "test_support/signals_posix.h"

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

spawn_setup descriptor_to(int child_fd, int fd) {
    return
        [=](posix_spawn_file_actions_t& a) { posix_spawn_file_actions_adddup2(&a, fd, child_fd); };
}

// Waits until the log file has taken a few blocks: the run is well under way.
void wait_until_under_way(const fs::path& log) {
    ASSERT_TRUE(wait_until([&] { return file_size_of(log) >= 4096; }));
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
        {{"-s1", "-w30", "-t", "out.log"},
         true,
         false,
         true,
         "\x1b[31mログファイル(out.log)に書き込めません.\x1b[0m\n"
         "\x1b[31m標準出力に書き込めません.\x1b[0m\n"},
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
    // lines would land in it. The banner and the progress lines are lost, which only the
    // status can say.
    process_result p =
        run_zetpa({"-p", "-s1", "-w20000", "out.log"}, dir,
                  [](posix_spawn_file_actions_t& a) { posix_spawn_file_actions_addclose(&a, 2); });
    EXPECT_EQ(p.status, 3);
    EXPECT_TRUE(read_file(dir / "out.log") == expected);
    // Standard error on a full disk: the same, and the run's results are whole.
    p = run_zetpa({"-p", "-s1", "-w20000", "-t"}, dir, [](posix_spawn_file_actions_t& a) {
        posix_spawn_file_actions_addopen(&a, 2, "/dev/full", O_WRONLY, 0);
    });
    EXPECT_EQ(p.status, 3);
    EXPECT_TRUE(p.out.starts_with(expected));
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

// A FIFO whose one page the test has filled, so that a writer's next block waits until
// the test reads.
class full_fifo {
public:
    explicit full_fifo(const fs::path& path) {
        if (::mkfifo(path.c_str(), 0600) != 0) throw std::runtime_error("mkfifo");
        // Open for both reading and writing: a writer's open does not wait, and the test
        // fills the pipe itself.
        fd_ = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd_ < 0) throw std::runtime_error("open fifo");
        ::fcntl(fd_, F_SETPIPE_SZ, 4096);
        const std::string page(4096, '#');
        for (ssize_t n; (n = ::write(fd_, page.data(), page.size())) > 0;)
            filled_ += static_cast<std::size_t>(n);
    }
    ~full_fifo() { ::close(fd_); }

    /// Reads the filling away, waits for the writer to end, then takes what it wrote;
    /// `ended` is the writer's result.
    std::string drain(pid_t writer, const scratch_dir& dir, process_result& ended) {
        std::string got;
        char buf[4096];
        while (got.size() < filled_) {
            ssize_t n = ::read(fd_, buf, std::min(sizeof buf, filled_ - got.size()));
            if (n > 0) got.append(buf, static_cast<std::size_t>(n));
            if (n < 0) ::poll(nullptr, 0, 1);
        }
        got.clear();
        // What the writer adds while it ends fits into the emptied page.
        ended = finish_in_time(writer, dir);
        for (ssize_t n; (n = ::read(fd_, buf, sizeof buf)) > 0;)
            got.append(buf, static_cast<std::size_t>(n));
        return got;
    }

private:
    int fd_ = -1;
    std::size_t filled_ = 0;
};

TEST(Faults, SignalsEndTheRunLikeALimit) {
    // The log is a FIFO whose reader pauses, so the run is still ending when further
    // signals come: within the second after the first, of the same kind or another, they
    // are the same request (timeout(1) sends its signal to zetpa and again to its group).
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal_number);
        scratch_dir dir;
        full_fifo fifo(dir / "out.log");
        pid_t pid = spawn_zetpa({"-p", "-s1", "-n0", "-t", "out.log"}, dir);
        ASSERT_TRUE(wait_until([&] { return blocked_with_handler(pid, signal_number); }));
        send_and_wait_delivered(pid, signal_number);
        ::kill(pid, signal_number);
        ::kill(pid, signal_number == SIGINT ? SIGTERM : SIGINT);
        ASSERT_TRUE(wait_until([&] { return !signal_pending(pid); }));
        process_result p;
        std::string log = fifo.drain(pid, dir, p);
        EXPECT_EQ(p.status, 128 + signal_number);

        // The log holds every jackpot up to the stop, as a run to that jackpot writes it.
        std::int64_t jackpots = 0;
        for (char c : log) jackpots += c == '\n';
        ASSERT_GT(jackpots, 50);
        EXPECT_EQ(log.substr(log.size() - 2), "\r\n");
        std::string at_last =
            run_zetpa({"-p", "-s1", "-t", "-w" + std::to_string(jackpots)}, dir).out;
        EXPECT_EQ(at_last.substr(0, log.size()), log);

        // The report counts the spins up to the stop: at least to the last jackpot, and
        // fewer than the next one needs.
        std::string next =
            run_zetpa({"-p", "-s1", "-t", "-w" + std::to_string(jackpots + 1)}, dir).out;
        EXPECT_EQ(number_after(p.out, "大当り回数："), jackpots);
        std::int64_t spins = number_after(p.out, "総回転数：");
        EXPECT_GE(spins, number_after(at_last, "総回転数："));
        EXPECT_LT(spins, number_after(next, "総回転数："));
        EXPECT_EQ(after_finish_message(p.err), "");
    }
}

TEST(Faults, SignalsAfterTheLastSpinChangeNothing) {
    // The log is a FIFO whose reader pauses; its short text waits in its block until the
    // files are closed. Standard output gets only the statistics: once it has some, the
    // spins are over. Signals then, one or several close together, take nothing from any
    // stream and end with the first one's status.
    const std::vector<std::string> args = {"-p", "-s1", "-w3000", "-b", "slow.log"};
    scratch_dir reference_dir;
    process_result reference = run_zetpa(args, reference_dir);
    ASSERT_EQ(reference.status, 0);
    const std::vector<std::vector<int>> bursts = {
        {SIGTERM}, {SIGTERM, SIGTERM, SIGHUP}, {SIGHUP, SIGINT}};
    for (const std::vector<int>& burst : bursts) {
        SCOPED_TRACE(burst.size());
        scratch_dir dir;
        full_fifo log(dir / "slow.log");
        pid_t pid = spawn_zetpa(args, dir);
        ASSERT_TRUE(wait_until([&] { return file_size_of(dir / ".stdout") > 0; }));
        send_and_wait_delivered(pid, burst[0]);
        for (std::size_t i = 1; i < burst.size(); ++i) ::kill(pid, burst[i]);
        ASSERT_TRUE(wait_until([&] { return !signal_pending(pid); }));
        process_result p;
        std::string logged = log.drain(pid, dir, p);
        EXPECT_EQ(p.status, 128 + burst[0]);
        EXPECT_EQ(logged, read_file(reference_dir / "slow.log"));
        EXPECT_TRUE(p.out == reference.out)
            << p.out.size() << " bytes, not " << reference.out.size();
        EXPECT_EQ(p.err, reference.err);
    }
}

TEST(Faults, ASignalAfterTheSecondEndsAWriteThatNeverFinishes) {
    // The log's reader never reads: a first signal cannot end the run, so a second one,
    // more than a second later, ends the process at once, by that signal.
    scratch_dir dir;
    full_fifo log(dir / "slow.log");
    pid_t pid = spawn_zetpa({"-p", "-s1", "-w3000", "-b", "slow.log"}, dir);
    ASSERT_TRUE(wait_until([&] { return file_size_of(dir / ".stdout") > 0; }));
    send_and_wait_delivered(pid, SIGTERM);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    ASSERT_FALSE(has_ended(pid)) << "the first signal ended the process";
    ::kill(pid, SIGINT);
    process_result r = finish_in_time(pid, dir);
    EXPECT_EQ(r.status, 128 + SIGINT);
    EXPECT_TRUE(r.by_signal);
}

TEST(Faults, ClosedPipeEndsTheRunQuietly) {
    // Even when the parent ignores SIGPIPE, as some do, or blocks it, zetpa ends as Unix
    // tools end; a run that a closed pipe cut short never ends with status 0.
    const inherited_state parents[] = {{}, {.ignored = {SIGPIPE}}, {.blocked = {SIGPIPE}}};
    for (const inherited_state& parent : parents) {
        SCOPED_TRACE(parent.ignored.size()   ? "ignored"
                     : parent.blocked.size() ? "blocked"
                                             : "default");
        scratch_dir dir;
        int p[2];
        ASSERT_EQ(::pipe2(p, O_CLOEXEC), 0);
        pid_t pid = spawn_zetpa({"-p", "-s1", "-n0"}, dir, descriptor_to(1, p[1]), parent);
        ::close(p[1]);
        // Read the first three lines, like head -3, then close the pipe.
        std::string got;
        char c;
        while (std::count(got.begin(), got.end(), '\n') < 3 && ::read(p[0], &c, 1) == 1) got += c;
        ::close(p[0]);
        EXPECT_EQ(got, "  175\r\n   12\r\n    8\r\n");
        process_result r = finish_in_time(pid, dir);
        EXPECT_EQ(r.status, 128 + SIGPIPE);
        EXPECT_TRUE(r.by_signal);
        EXPECT_EQ(r.err.find(expected_bytes("書き込めません")), std::string::npos);
    }
}

TEST(Faults, ClosedPipeOnTheLogEndsTheRunQuietly) {
    // The log is a FIFO whose reader leaves after its first block: the closed pipe is on
    // the first stream to be closed, not the last, and still ends the run as SIGPIPE
    // ends it, with the statistics on standard output and no message.
    scratch_dir dir;
    const fs::path fifo = dir / "out.log";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    pid_t pid = spawn_zetpa({"-p", "-s1", "-n0", "-t", "out.log"}, dir);
    std::string got;
    bool read_a_block = wait_until([&] {
        char buf[4096];
        ssize_t n = ::read(reader, buf, sizeof buf);
        if (n > 0) got.append(buf, static_cast<std::size_t>(n));
        return got.size() >= text_stream::block_size;
    });
    ::close(reader);
    ASSERT_TRUE(read_a_block) << got.size() << " bytes";
    EXPECT_EQ(got.substr(0, 21), "  175\r\n   12\r\n    8\r\n");
    process_result r = finish_in_time(pid, dir);
    EXPECT_EQ(r.status, 128 + SIGPIPE);
    EXPECT_TRUE(r.by_signal);
    EXPECT_GT(number_after(r.out, "大当り回数："), 0);
    EXPECT_EQ(after_finish_message(r.err), "");
}

TEST(Faults, ClosedPipeLosesNothingOfTheFiles) {
    // The final report to a closed pipe fails with a full block while the log file still
    // holds its last one: the log must be complete all the same.
    scratch_dir dir;
    run_zetpa({"-p", "-s1", "-n3000000", "reference.log"}, dir);
    int p[2];
    ASSERT_EQ(::pipe2(p, O_CLOEXEC), 0);
    ::close(p[0]);
    process_result r =
        run_zetpa({"-p", "-s1", "-n3000000", "-t", "out.log"}, dir, descriptor_to(1, p[1]));
    ::close(p[1]);
    EXPECT_EQ(r.status, 128 + SIGPIPE);
    EXPECT_TRUE(read_file(dir / "out.log") == read_file(dir / "reference.log"));
    EXPECT_EQ(r.err.find(expected_bytes("書き込めません")), std::string::npos);
}

TEST(Faults, FailuresOutrankAClosedPipe) {
    // Lost output, or a start-up failure, while the reader of standard output or of
    // standard error has gone: the failure's status, and no message for the closed pipe.
    // Standard error lost on a full disk is such a failure, though only the status says it.
    struct row {
        std::vector<std::string> args;
        int closed;  // the descriptor whose pipe has no reader
        int status;
        bool errors_full = false;  // standard error on /dev/full
    };
    const row rows[] = {
        {{"-p", "-s1", "-n100000", "-t", "full.log"}, 1, 3},
        {{"-p", "-s1", "-n100000", "-t", "full.log"}, 2, 3},
        {{"-p", "-x"}, 2, 1},
        {{"-p", "no/such/dir.log"}, 2, 2},
        {{"-p", "-s1", "-n100000", "-t"}, 1, 3, true},
        {{"-p", "-s1", "-n0", "-t"}, 1, 3, true},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.args.back() + " " + std::to_string(r.closed) +
                     (r.errors_full ? " errors on a full disk" : ""));
        scratch_dir dir;
        fs::create_symlink("/dev/full", dir / "full.log");
        int p[2];
        ASSERT_EQ(::pipe2(p, O_CLOEXEC), 0);
        ::close(p[0]);
        process_result result = run_zetpa(r.args, dir, [&](posix_spawn_file_actions_t& a) {
            posix_spawn_file_actions_adddup2(&a, p[1], r.closed);
            if (r.errors_full) posix_spawn_file_actions_addopen(&a, 2, "/dev/full", O_WRONLY, 0);
        });
        ::close(p[1]);
        EXPECT_EQ(result.status, r.status);
        EXPECT_FALSE(result.by_signal);
        if (r.closed == 1 && !r.errors_full) {
            EXPECT_EQ(after_finish_message(result.err),
                      expected_bytes("ログファイル(full.log)に書き込めません.\n"));
        }
    }
}

TEST(Faults, FileSizeLimitIsAFailedWrite) {
    // The log runs into the limit; ZETPA.INF and standard error stay below it and must be
    // whole, with the loss reported in red after the finish message.
    const std::vector<std::string> args = {"-s1", "-n1000000", "-m", "-i", "-T", "f.log"};
    constexpr rlim_t limit = 10240;
    scratch_dir reference_dir, dir;
    process_result reference = run_zetpa(args, reference_dir);
    ASSERT_GT(file_size_of(reference_dir / "f.log"), limit);
    process_result r = run_zetpa(args, dir, {}, {.file_size_limit = limit});
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err, reference.err +
                         expected_bytes("\x1b[31mログファイル(f.log)に書き込めません.\x1b[0m\n"));
    EXPECT_EQ(read_file(dir / "ZETPA.INF"), read_file(reference_dir / "ZETPA.INF"));
    std::string log = read_file(dir / "f.log");
    EXPECT_EQ(log.size(), limit);
    EXPECT_TRUE(read_file(reference_dir / "f.log").starts_with(log));

    // The progress lines on standard error close their colour.
    std::istringstream lines(reference.err);
    int progress_lines = 0;
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with("\x81\x40\x1b[32m")) continue;
        ++progress_lines;
        EXPECT_TRUE(line.ends_with("\x1b[0m\r")) << line;
    }
    std::string results = read_file(reference_dir / "f.log");
    EXPECT_EQ(progress_lines, std::count(results.begin(), results.end(), '\n') / 1000);
}

TEST(Faults, FullNonBlockingPipeIsWaitedFor) {
    // A parent may hand over a non-blocking pipe; one page of it, read slowly, is full
    // most of the time. Every byte must arrive, in order, with status 0.
    scratch_dir dir;
    const std::string expected = run_zetpa({"-p", "-s1", "-n3000000"}, dir).out;
    int p[2];
    ASSERT_EQ(::pipe2(p, O_CLOEXEC), 0);
    ::fcntl(p[1], F_SETPIPE_SZ, 4096);
    ASSERT_EQ(::fcntl(p[1], F_SETFL, O_NONBLOCK), 0);  // the writer's side only
    pid_t pid = spawn_zetpa({"-p", "-s1", "-n3000000"}, dir, descriptor_to(1, p[1]));
    ::close(p[1]);
    std::string got;
    char buf[256];
    for (ssize_t n; (n = ::read(p[0], buf, sizeof buf)) > 0;) {
        got.append(buf, static_cast<std::size_t>(n));
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ::close(p[0]);
    process_result r = finish_zetpa(pid, dir);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(got == expected) << got.size() << " bytes, not " << expected.size();
    EXPECT_EQ(after_finish_message(r.err), "");
}

TEST(Faults, SignalWhileWaitingForAFullPipeIsNoFailure) {
    // Ctrl-C while zetpa waits for room in a full non-blocking pipe: the wait is
    // interrupted, not failed, so the run still ends cleanly with all its output.
    scratch_dir dir;
    int p[2];
    ASSERT_EQ(::pipe2(p, O_CLOEXEC), 0);
    ::fcntl(p[1], F_SETPIPE_SZ, 4096);
    ASSERT_EQ(::fcntl(p[1], F_SETFL, O_NONBLOCK), 0);
    pid_t pid = spawn_zetpa({"-p", "-s1", "-n0", "-t"}, dir, descriptor_to(1, p[1]));
    ::close(p[1]);
    ASSERT_TRUE(wait_until([&] { return blocked_with_handler(pid, SIGINT); }));
    send_and_wait_delivered(pid, SIGINT);
    std::string got;
    char buf[4096];
    for (ssize_t n; (n = ::read(p[0], buf, sizeof buf)) > 0;)
        got.append(buf, static_cast<std::size_t>(n));
    ::close(p[0]);
    process_result r = finish_in_time(pid, dir);
    EXPECT_EQ(r.status, 130);
    EXPECT_EQ(after_finish_message(r.err), "");
    // The statistics end with the histogram's rows.
    EXPECT_NE(got.find(expected_bytes("確率変動からの連ちゃんシリーズ総数：")), std::string::npos);
    EXPECT_TRUE(got.ends_with("|\r\n") || got.ends_with("*\r\n")) << got.size() << " bytes";
}

TEST(Faults, StreamTakesNothingAfterItsFirstFailure) {
    // A disk that is full for a while and then has room again, played by a file-size limit
    // that the test lifts during the run: the log must stay an exact prefix of the
    // results. The run is then ended by a signal; the loss still gives status 3.
    scratch_dir dir;
    run_zetpa({"-p", "-s1", "-n3000000", "reference.log"}, dir);
    const std::string reference = read_file(dir / "reference.log");
    constexpr rlim_t limit = 8192;
    ASSERT_GT(reference.size(), 2 * limit);
    pid_t pid = spawn_zetpa({"-p", "-s1", "-n0", "out.log"}, dir, {},
                            {.ignored = {SIGXFSZ}, .file_size_limit = limit});
    ASSERT_TRUE(wait_until([&] { return file_size_of(dir / "out.log") >= limit; }));
    rlimit lifted{};
    int lift = ::prlimit(pid, RLIMIT_FSIZE, nullptr, &lifted);
    lifted.rlim_cur = lifted.rlim_max;
    if (lift == 0) lift = ::prlimit(pid, RLIMIT_FSIZE, &lifted, nullptr);
    if (lift != 0) {
        std::string reason = std::strerror(errno);
        kill_child(pid);
        finish_in_time(pid, dir);
        GTEST_SKIP() << "cannot lift the child's file-size limit: " << reason;
    }
    // Progress lines on standard error show that the run goes on with room on the disk.
    std::uintmax_t err_at_lift = file_size_of(dir / ".stderr");
    ASSERT_TRUE(wait_until([&] {
        return file_size_of(dir / ".stderr") >= err_at_lift + 4 * text_stream::block_size;
    }));
    ::kill(pid, SIGINT);
    process_result r = finish_in_time(pid, dir);
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(after_finish_message(r.err),
              expected_bytes("ログファイル(out.log)に書き込めません.\n"));
    std::string log = read_file(dir / "out.log");
    EXPECT_EQ(log.size(), limit);
    EXPECT_TRUE(reference.starts_with(log)) << "the log is no prefix of the results";
}

TEST(Faults, SignalsIgnoredByTheParentStayIgnored) {
    // As under nohup: a hangup must not end the run.
    scratch_dir dir;
    pid_t pid = spawn_zetpa({"-p", "-s1", "-n0", "out.log"}, dir, {}, {.ignored = {SIGHUP}});
    wait_until_under_way(dir / "out.log");
    // An ignored signal is discarded when it is sent: the run goes on at once.
    ::kill(pid, SIGHUP);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(has_ended(pid)) << "the hangup ended the run";
    ::kill(pid, SIGINT);
    EXPECT_EQ(finish_in_time(pid, dir).status, 128 + SIGINT);
}

}  // namespace
}  // namespace zetpa::testing
