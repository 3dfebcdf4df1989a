// Where the programs' outputs land when names and descriptors meet: a name that reaches a
// closed standard descriptor, one file under two names, and a file that is the pipe of
// standard output.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "test_support/capture.h"
#include "test_support/run_binary.h"
#include "test_support/run_survey.h"

namespace zetpa::testing {
namespace {

spawn_setup closing(int fd) {
    return [fd](posix_spawn_file_actions_t& a) { posix_spawn_file_actions_addclose(&a, fd); };
}

TEST(OutputFiles, ANameThatReachesAClosedStandardDescriptorFailsToOpen) {
    // The descriptor that stands in for a closed one is no file that a name can open for
    // writing: the output would vanish behind status 0.
    const std::string log_error = expected_bytes("ログファイルがオープンできません.\n");
    struct case_ {
        bool survey;
        std::vector<std::string> args;
        int closed;
    };
    const case_ cases[] = {
        {false, {"-p", "-s1", "-w30", "/dev/stdout"}, 1},
        {false, {"-p", "-s1", "-w30", "/dev/stderr"}, 2},
        {false, {"-p", "-s1", "-w30", "/dev/fd/1"}, 1},
        {false, {"-p", "-s1", "-w30", "-T", "/dev/stdout"}, 1},
        {true, {"--seeds", "0-9", "--csv", "/dev/stdout"}, 1},
        {true, {"--seeds", "0-9", "--csv", "/dev/stderr"}, 2},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.args.back() + " with descriptor " + std::to_string(c.closed) + " closed");
        scratch_dir dir;
        std::vector<std::string> args = c.args;
        // zetpa reads a leading / as an option's: its log file is named from its folder.
        if (!c.survey)
            args.back() = std::filesystem::path(args.back())
                              .lexically_relative(std::filesystem::canonical(dir.path()))
                              .string();
        process_result r = c.survey ? run_survey(args, dir, closing(c.closed))
                                    : run_zetpa(args, dir, closing(c.closed));
        EXPECT_EQ(r.status, 2);
        if (c.closed == 2) continue;  // the message is lost with standard error
        if (c.survey)
            EXPECT_EQ(r.err.rfind("zetpa-survey: '" + c.args.back() + "': ", 0), 0u) << r.err;
        else
            EXPECT_TRUE(r.err.ends_with(log_error)) << r.err;
    }
}

spawn_setup to_file(int fd, const char* name, int flags) {
    return [=](posix_spawn_file_actions_t& a) {
        posix_spawn_file_actions_addopen(&a, fd, name, O_WRONLY | O_CREAT | flags, 0644);
    };
}

TEST(OutputFiles, ZetpaRefusesALogFileThatIsAnotherOutput) {
    // One file opened twice for writing: each opening writes over the other's text. The
    // log file is refused as one that cannot be opened, before the run, and left as it was.
    const std::string log_error = expected_bytes("ログファイルがオープンできません.\n");
    struct case_ {
        const char* what;
        std::vector<std::string> args;
        int redirected;  // the standard descriptor that the shell pointed at x.log, or 0
        int flags;       // how it opened it
    };
    const case_ cases[] = {
        {"ZETPA.INF", {"-p", "-s1", "-w30", "-T", "ZETPA.INF"}, 0, 0},
        {"ZETPA.INF by another name", {"-p", "-s1", "-w30", "-B", "./ZETPA.INF"}, 0, 0},
        {"standard output", {"-p", "-s1", "-w30", "-t", "x.log"}, 1, O_TRUNC},
        {"standard output appended to", {"-p", "-s1", "-w30", "x.log"}, 1, O_APPEND},
        {"standard output by another name", {"-p", "-s1", "-w30", "./x.log"}, 1, O_APPEND},
        {"standard error", {"-p", "-s1", "-w30", "x.log"}, 2, O_APPEND},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.what);
        scratch_dir dir;
        // A file that was there before: a refused log file must not empty it.
        write_file(dir / "x.log", "kept\n");
        spawn_setup setup;
        if (c.redirected) setup = to_file(c.redirected, "x.log", c.flags);
        process_result r = run_zetpa(c.args, dir, setup);
        EXPECT_EQ(r.status, 2);
        if (!c.redirected) {
            EXPECT_EQ(read_file(dir / "ZETPA.INF"), "");  // as -T and -B always leave it
            EXPECT_TRUE(r.err.ends_with(log_error)) << r.err;
            continue;
        }
        std::string kept = c.flags == O_TRUNC ? "" : "kept\n";
        std::string file = read_file(dir / "x.log");
        if (c.redirected == 2) {
            EXPECT_EQ(file.rfind(kept, 0), 0u) << file;
            EXPECT_TRUE(file.ends_with(log_error)) << file;
        } else {
            EXPECT_EQ(file, kept);
            EXPECT_TRUE(r.err.ends_with(log_error)) << r.err;
        }
    }

    // What is no regular file may take both: /dev/null as the log and as standard output.
    scratch_dir dir;
    std::string null_log = std::filesystem::path("/dev/null")
                               .lexically_relative(std::filesystem::canonical(dir.path()))
                               .string();
    process_result r =
        run_zetpa({"-p", "-s1", "-w30", null_log}, dir, to_file(1, "/dev/null", O_TRUNC));
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST(OutputFiles, ZetpaRefusesAnInfoFileThatIsAStandardOutput) {
    // -T > ZETPA.INF: the list and the report each at its own place in one file, the
    // report written over the list's start. ZETPA.INF is refused as a file that cannot be
    // opened, before the run, and left as it was.
    const std::string info_error =
        expected_bytes("情報出力用ファイル(ZETPA.INF)がオープンできません.\n");
    enum class name { same, hard_link, symlink };
    struct case_ {
        const char* what;
        const char* option;
        int redirected;  // the standard descriptor that the shell pointed at the file
        int flags;       // how it opened it
        name info;       // ZETPA.INF itself, or another name of the file the shell opened
    };
    const case_ cases[] = {
        {"-T > ZETPA.INF", "-T", 1, O_TRUNC, name::same},
        {"-T >> ZETPA.INF", "-T", 1, O_APPEND, name::same},
        {"-B >> ZETPA.INF", "-B", 1, O_APPEND, name::same},
        {"-T 2> ZETPA.INF", "-T", 2, O_TRUNC, name::same},
        {"-T 2>> ZETPA.INF", "-T", 2, O_APPEND, name::same},
        {"-T >> x.out, ZETPA.INF a hard link to x.out", "-T", 1, O_APPEND, name::hard_link},
        {"-B 2>> x.out, ZETPA.INF a symlink to x.out", "-B", 2, O_APPEND, name::symlink},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.what);
        scratch_dir dir;
        const char* opened = c.info == name::same ? "ZETPA.INF" : "x.out";
        write_file(dir / opened, "kept\n");
        if (c.info == name::hard_link)
            std::filesystem::create_hard_link(dir / "x.out", dir / "ZETPA.INF");
        if (c.info == name::symlink) std::filesystem::create_symlink("x.out", dir / "ZETPA.INF");
        process_result r =
            run_zetpa({"-p", "-s1", "-w30", c.option}, dir, to_file(c.redirected, opened, c.flags));
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        std::string kept = c.flags == O_TRUNC ? "" : "kept\n";
        std::string file = read_file(dir / opened);
        if (c.redirected == 2) {
            EXPECT_EQ(file.rfind(kept, 0), 0u) << file;
            EXPECT_TRUE(file.ends_with("developers\r\n\r\n" + info_error)) << file;
        } else {
            EXPECT_EQ(file, kept);
            EXPECT_TRUE(r.err.ends_with(info_error)) << r.err;
        }
    }

    // Standard output on a file of its own: ZETPA.INF is emptied and takes the report,
    // standard output the list after what it held, as with -t to a file of their own.
    scratch_dir dir, plain;
    write_file(dir / "ZETPA.INF", std::string(5000, 'x'));
    write_file(dir / "x.out", "kept\n");
    process_result r = run_zetpa({"-p", "-s1", "-w30", "-T"}, dir, to_file(1, "x.out", O_APPEND));
    EXPECT_EQ(r.status, 0) << r.err;
    process_result listed = run_zetpa({"-p", "-s1", "-w30", "-t"}, plain);
    std::size_t report_at = listed.out.find("\r\n\r\n") + 2;
    EXPECT_EQ(read_file(dir / "x.out"), "kept\n" + listed.out.substr(0, report_at));
    EXPECT_EQ(read_file(dir / "ZETPA.INF"), listed.out.substr(report_at));
}

// What a pipe on descriptor 1 carried once the process that `run` starts (with its
// setup) ended; `r` is how it ended.
std::string through_pipe(const std::function<process_result(spawn_setup)>& run, process_result& r) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return "pipe2 failed";
    r = run(
        [&](posix_spawn_file_actions_t& a) { posix_spawn_file_actions_adddup2(&a, fds[1], 1); });
    ::close(fds[1]);
    std::string piped;
    char buf[4096];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;)
        piped.append(buf, static_cast<std::size_t>(n));
    ::close(fds[0]);
    return piped;
}

TEST(OutputFiles, ZetpaRefusesAFileThatIsThePipeOfStandardOutput) {
    // ZETPA.INF or the log on the pipe of standard output: the report would land in the
    // middle of the list, wherever a block of each came. Refused before the run, as the
    // same regular file is, with nothing in the pipe.
    const std::string info_error =
        expected_bytes("情報出力用ファイル(ZETPA.INF)がオープンできません.\n");
    const std::string log_error = expected_bytes("ログファイルがオープンできません.\n");
    struct case_ {
        const char* what;
        std::vector<std::string> args;
        const char* link;  // the name made a symlink to /dev/stdout
        int status;
    };
    const case_ cases[] = {
        {"ZETPA.INF a symlink to /dev/stdout", {"-p", "-s1", "-w30", "-T"}, "ZETPA.INF", 1},
        {"the log a symlink to /dev/stdout", {"-p", "-s1", "-w30", "-t", "x.log"}, "x.log", 2},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.what);
        scratch_dir dir;
        std::filesystem::create_symlink("/dev/stdout", dir / c.link);
        process_result r;
        EXPECT_EQ(through_pipe([&](spawn_setup s) { return run_zetpa(c.args, dir, s); }, r), "");
        EXPECT_EQ(r.status, c.status);
        EXPECT_TRUE(r.err.ends_with(c.status == 1 ? info_error : log_error)) << r.err;
    }
    {
        // A FIFO by its own name, which standard output holds open for reading too.
        SCOPED_TRACE("ZETPA.INF a FIFO that is standard output");
        scratch_dir dir;
        ASSERT_EQ(::mkfifo((dir / "ZETPA.INF").c_str(), 0600), 0);
        process_result r =
            run_zetpa({"-p", "-s1", "-w30", "-T"}, dir, [](posix_spawn_file_actions_t& a) {
                posix_spawn_file_actions_addopen(&a, 1, "ZETPA.INF", O_RDWR, 0);
            });
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(r.err.ends_with(info_error)) << r.err;
    }
    // A character device takes both: ZETPA.INF on /dev/null beside a standard output there.
    scratch_dir dir;
    std::filesystem::create_symlink("/dev/null", dir / "ZETPA.INF");
    process_result r =
        run_zetpa({"-p", "-s1", "-w30", "-T"}, dir, to_file(1, "/dev/null", O_TRUNC));
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST(OutputFiles, SurveyRefusesACsvFileThatIsAStandardOutput) {
    struct case_ {
        const char* what;
        const char* name;  // the CSV file's name
        int redirected;    // the standard descriptor that the shell pointed at rows.csv
        int flags;         // how it opened it
        const char* message;
    };
    const case_ cases[] = {
        {"standard output", "rows.csv", 1, O_TRUNC,
         "zetpa-survey: 'rows.csv' is also standard output\n"},
        {"standard output by another name", "./rows.csv", 1, O_APPEND,
         "zetpa-survey: './rows.csv' is also standard output\n"},
        {"standard error", "rows.csv", 2, O_APPEND,
         "zetpa-survey: 'rows.csv' is also standard error\n"},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.what);
        scratch_dir dir;
        write_file(dir / "rows.csv", "kept\n");
        process_result r = run_survey({"--seeds", "0-9", "--csv", c.name}, dir,
                                      to_file(c.redirected, "rows.csv", c.flags));
        EXPECT_EQ(r.status, 2);
        std::string kept = c.flags == O_TRUNC ? "" : "kept\n";
        std::string file = read_file(dir / "rows.csv");
        if (c.redirected == 2) {
            EXPECT_EQ(file, kept + c.message);
            EXPECT_EQ(r.out, "");
        } else {
            EXPECT_EQ(file, kept);
            EXPECT_EQ(r.err, c.message);
        }
    }
    // On standard output by its own name it is the rows in place of the summary.
    scratch_dir dir;
    process_result r = run_survey({"--seeds", "0-9", "--csv", "-"}, dir);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("seed,", 0), 0u) << r.out.substr(0, 80);
}

TEST(OutputFiles, SurveyRefusesACsvThatIsThePipeOfStandardOutput) {
    // Through a pipe the rows and the summary would reach the reader as one stream.
    {
        SCOPED_TRACE("/dev/stdout into a pipe");
        scratch_dir dir;
        process_result r;
        std::string piped = through_pipe(
            [&](spawn_setup s) {
                return run_survey({"--seeds", "0-9", "--csv", "/dev/stdout"}, dir, s);
            },
            r);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, "zetpa-survey: '/dev/stdout' is also standard output\n");
        EXPECT_EQ(piped, "");
    }
    // A FIFO by its own name; standard output holds it open for reading too, so that no
    // opening waits for a reader.
    {
        SCOPED_TRACE("a FIFO by its name");
        scratch_dir dir;
        ASSERT_EQ(::mkfifo((dir / "rows.fifo").c_str(), 0600), 0);
        process_result r = run_survey(
            {"--seeds", "0-9", "--csv", "rows.fifo"}, dir, [](posix_spawn_file_actions_t& a) {
                posix_spawn_file_actions_addopen(&a, 1, "rows.fifo", O_RDWR, 0);
            });
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, "zetpa-survey: 'rows.fifo' is also standard output\n");
    }
    // A character device takes both: /dev/null as the CSV and as standard output.
    {
        SCOPED_TRACE("/dev/null");
        scratch_dir dir;
        process_result r = run_survey({"--seeds", "0-9", "--csv", "/dev/null"}, dir,
                                      to_file(1, "/dev/null", O_TRUNC));
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
    }
}

}  // namespace
}  // namespace zetpa::testing
