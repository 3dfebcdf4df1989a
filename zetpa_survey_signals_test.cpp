// zetpa-survey under signals, closed pipes, full disks, file-size limits and on a terminal.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "summary/csv.h"
#include "survey/seed_run.h"
#include "test_support/run_survey.h"
#include "test_support/signals_posix.h"

namespace zetpa::testing {
namespace {

// Whether the file has at least `count` lines.
bool has_lines(const std::filesystem::path& file, std::size_t count) {
    return lines_of(read_file(file)).size() >= count;
}

TEST(ZetpaSurvey, InterruptGivesTheLongestCompleteStretchOfSeeds) {
    scratch_dir dir;
    // Runs long enough that the survey is far from done when the signal comes, each made
    // whole, so that rows come out as it goes.
    pid_t pid = spawn_program(ZETPA_SURVEY_BINARY,
                              {"--spins", "0", "--jackpots", "20000", "--threads", "3", "--csv",
                               "rows.csv", "--method", "direct"},
                              dir);
    ASSERT_TRUE(wait_until([&] { return has_lines(dir / "rows.csv", 21); }));
    send_and_wait_delivered(pid, SIGINT);
    ::kill(pid, SIGHUP);  // within a second of the first: the same request
    process_result r = finish_in_time(pid, dir);
    EXPECT_EQ(r.status, 128 + SIGINT);

    std::vector<std::string> rows = lines_of(read_file(dir / "rows.csv"));
    ASSERT_GE(rows.size(), 21u);
    auto stretch = static_cast<std::int32_t>(rows.size() - 1);
    ASSERT_LT(stretch, 65536);
    for (std::int32_t seed : {0, stretch / 2, stretch - 1})
        EXPECT_EQ(rows[static_cast<std::size_t>(seed) + 1] + "\n",
                  csv_row(survey_seed({0, 20000}, seed)));
    std::string count = std::to_string(stretch);
    // The heading, wider than 80 columns, goes on in a line of its own.
    std::string heading = r.out.substr(0, r.out.find("\n\n"));
    for (std::size_t at; (at = heading.find("\n  ")) != std::string::npos;)
        heading.replace(at, 3, " ");
    EXPECT_EQ(heading, "PARTIAL survey: " + count + " of 65536 runs (seeds 0-" +
                           std::to_string(stretch - 1) +
                           " of seeds 0-65535), each to 20000 jackpots");
    EXPECT_EQ(r.err, "zetpa-survey: stopped after " + count + " of 65536 runs in seed order\n");

    // A search cut short has not found nothing: it ends with the signal's status, not 1.
    scratch_dir search_dir;
    pid = spawn_program(ZETPA_SURVEY_BINARY,
                        {"--spins", "0", "--jackpots", "20000", "--find", "1,1,1,1,1", "--csv",
                         "rows.csv", "--method", "direct"},
                        search_dir);
    ASSERT_TRUE(wait_until([&] { return has_lines(search_dir / "rows.csv", 21); }));
    ::kill(pid, SIGTERM);
    r = finish_in_time(pid, search_dir);
    EXPECT_EQ(r.status, 128 + SIGTERM);
    EXPECT_EQ(r.out, "");
}

// A signal in each phase of a survey: while its runs are made, while its theory is
// worked out (after its one run of 30 million spins, in some 50 ms, the theory of both
// limits takes about a second), and while its summary is (right after the last of 65536
// runs). Where the signal lands is the scheduler's to say; whichever phase it is, the
// status and the output agree: 0 and the output of a survey that no signal reached, or
// the signal's status and standard error saying what the signal cut.
TEST(ZetpaSurvey, ASignalInAnyPhaseGivesAStatusThatTheOutputBearsOut) {
    struct case_ {
        const char* phase;
        std::vector<std::string> args;
        std::size_t rows_before_signal;  // in rows.csv, its header included
    };
    const case_ cases[] = {
        {"runs",
         {"--spins", "0", "--jackpots", "20000", "--threads", "3", "--method", "direct"},
         21},
        {"theory", {"--seeds", "0-0", "--spins", "30000000", "--jackpots", "146000"}, 2},
        {"summary", {}, 65537},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.phase);
        scratch_dir dir;
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--csv", "rows.csv"});
        pid_t pid = spawn_program(ZETPA_SURVEY_BINARY, args, dir);
        ASSERT_TRUE(wait_until([&] { return has_lines(dir / "rows.csv", c.rows_before_signal); }));
        ::kill(pid, SIGTERM);  // it may have ended already
        process_result r = finish_in_time(pid, dir);
        if (r.status == 0) {
            EXPECT_EQ(r.err, "");
            scratch_dir whole_dir;
            EXPECT_TRUE(r.out == run_survey(args, whole_dir).out)
                << "a summary cut short: " << r.out;
            continue;
        }
        EXPECT_EQ(r.status, 128 + SIGTERM) << r.err;
        const bool runs_cut = r.err.find("zetpa-survey: stopped after ") != std::string::npos;
        const bool theory_cut =
            r.err.find(
                "zetpa-survey: stopped before the theory was worked out: the summary has "
                "none\n") != std::string::npos;
        EXPECT_TRUE(runs_cut || theory_cut) << r.err;
        if (runs_cut) {
            EXPECT_EQ(r.out.rfind("PARTIAL survey: ", 0), 0u) << r.out;
        }
        if (theory_cut) {
            EXPECT_EQ(r.out.find("  theory "), std::string::npos) << r.out;
        }
        EXPECT_FALSE(r.out.empty());
    }
}

TEST(ZetpaSurvey, InterruptWhileThePathIsWalkedGivesNoRun) {
    // The progress line on a terminal shows that the walk is under way; the signal then
    // stops it between two stretches, before any run is complete.
    int master, slave;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    scratch_dir dir;
    pid_t pid = spawn_program(
        ZETPA_SURVEY_BINARY,
        {"--spins", "10000000", "--threads", "1", "--method", "path", "--csv", "rows.csv"}, dir,
        [&](posix_spawn_file_actions_t& a) { posix_spawn_file_actions_adddup2(&a, slave, 2); });
    ::close(slave);
    std::string err;
    char buf[4096];
    bool signalled = false;
    for (ssize_t n; (n = ::read(master, buf, sizeof buf)) > 0;) {
        err.append(buf, static_cast<std::size_t>(n));
        if (!signalled && err.find("of the draws walked") != std::string::npos) {
            ::kill(pid, SIGINT);
            signalled = true;
        }
    }
    ::close(master);
    process_result r = finish_in_time(pid, dir);
    ASSERT_TRUE(signalled) << err;
    EXPECT_EQ(r.status, 128 + SIGINT);
    EXPECT_EQ(r.out, "PARTIAL survey: no run of seeds 0-65535 complete, each of 10000000 spins\n");
    EXPECT_NE(err.find("zetpa-survey: stopped after 0 of 65536 runs in seed order\r\n"),
              std::string::npos)
        << err;
    EXPECT_EQ(read_file(dir / "rows.csv"), csv_header());
}

TEST(ZetpaSurvey, ClosedPipeEndsQuietlyAndFullDiskIsReported) {
    scratch_dir dir;
    // Ended by SIGPIPE itself even when the parent ignores it or blocks it.
    const inherited_state parents[] = {{}, {.ignored = {SIGPIPE}}, {.blocked = {SIGPIPE}}};
    for (const inherited_state& parent : parents) {
        SCOPED_TRACE(parent.ignored.size()   ? "ignored"
                     : parent.blocked.size() ? "blocked"
                                             : "default");
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        ::close(fds[0]);  // nobody reads
        pid_t pid = spawn_program(
            ZETPA_SURVEY_BINARY, {"--spins", "0", "--jackpots", "20000", "--csv", "-"}, dir,
            [&](posix_spawn_file_actions_t& a) { posix_spawn_file_actions_adddup2(&a, fds[1], 1); },
            parent);
        ::close(fds[1]);
        process_result r = finish_in_time(pid, dir);
        EXPECT_EQ(r.status, 128 + SIGPIPE);
        EXPECT_TRUE(r.by_signal);
        EXPECT_EQ(r.err, "");
    }

    // A file-size limit is a failed write like a full disk, not an end by SIGXFSZ; the
    // summary, in a file too, runs into it as well.
    process_result r =
        run_survey({"--seeds", "0-999", "--csv", "rows.csv"}, dir, {}, {.file_size_limit = 4096});
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err,
              "zetpa-survey: 'rows.csv': write failed\n"
              "zetpa-survey: standard output: write failed\n");
    EXPECT_EQ(std::filesystem::file_size(dir / "rows.csv"), 4096u);

    r = run_survey({"--seeds", "0-99", "--csv", "/dev/full"}, dir);
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err, "zetpa-survey: '/dev/full': write failed\n");
    r = run_survey({"--seeds", "0-99"}, dir, [](posix_spawn_file_actions_t& a) {
        posix_spawn_file_actions_addopen(&a, 1, "/dev/full", O_WRONLY, 0);
    });
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err, "zetpa-survey: standard output: write failed\n");
}

TEST(ZetpaSurvey, ProgressOnlyOnATerminalAndClearedAtTheEnd) {
    struct case_ {
        bool rows_on_terminal;  // --csv - with standard output on the same terminal
    };
    for (case_ c : {case_{false}, case_{true}}) {
        SCOPED_TRACE(c.rows_on_terminal ? "rows on the terminal" : "summary off it");
        int master, slave;
        ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
        scratch_dir dir;
        std::vector<std::string> arguments = {"--seeds",    "0-3999", "--spins",   "0",
                                              "--jackpots", "3000",   "--threads", "2"};
        if (c.rows_on_terminal) arguments.insert(arguments.end(), {"--csv", "-"});
        pid_t pid =
            spawn_program(ZETPA_SURVEY_BINARY, arguments, dir, [&](posix_spawn_file_actions_t& a) {
                posix_spawn_file_actions_adddup2(&a, slave, 2);
                if (c.rows_on_terminal) posix_spawn_file_actions_adddup2(&a, slave, 1);
            });
        ::close(slave);
        std::string err;
        char buf[4096];
        for (ssize_t n; (n = ::read(master, buf, sizeof buf)) > 0;)
            err.append(buf, static_cast<std::size_t>(n));
        ::close(master);
        process_result r = finish_zetpa(pid, dir);
        EXPECT_EQ(r.status, 0);
        // 4000 runs of 3000 jackpots are made whole: the share is of the runs.
        EXPECT_NE(err.find("% of the runs made"), std::string::npos) << err;
        EXPECT_NE(err.find(" s left"), std::string::npos) << err;
        EXPECT_EQ(err.substr(err.size() - 4), "\r\x1b[K");  // the line cleared
        // Each drawn line is redrawn or cleared before anything else comes after it.
        for (std::size_t at = 0; (at = err.find(" runs made", at)) != std::string::npos;) {
            at = err.find("\x1b[K", at);
            ASSERT_NE(at, std::string::npos);
            at += 3;
            if (at < err.size()) {
                EXPECT_EQ(err[at], '\r') << err.substr(std::max(at, std::size_t{40}) - 40, 80);
            }
        }
        if (c.rows_on_terminal) {
            // The terminal ends lines in CR LF.
            std::string last = csv_row(survey_seed({0, 3000}, 3999));
            last.insert(last.size() - 1, "\r");
            EXPECT_NE(err.find(last), std::string::npos);
        } else {
            EXPECT_EQ(r.out.rfind("Survey of 4000 runs", 0), 0u);
        }
    }
}

}  // namespace
}  // namespace zetpa::testing
