// Tests of the zetpa-survey program as a user runs it: outputs, statuses, signals and pipes.

#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <thread>

#include "survey/seed_run.h"
#include "survey/table.h"
#include "test_support/run_binary.h"

namespace zetpa::testing {
namespace {

process_result run_survey(const std::vector<std::string>& args, const scratch_dir& dir,
                          const spawn_setup& setup = {}) {
    return finish_zetpa(spawn_program(ZETPA_SURVEY_BINARY, args, dir, setup), dir);
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The whitespace-separated words of the line that begins with `label`.
std::vector<std::string> words_of(const std::string& text, const std::string& label) {
    for (const std::string& line : lines_of(text)) {
        if (line.rfind(label + " ", 0) != 0) continue;
        std::istringstream in(line.substr(label.size()));
        std::vector<std::string> words;
        for (std::string w; in >> w;) words.push_back(w);
        return words;
    }
    return {};
}

// Whether the child has ended, leaving it to be waited for.
bool has_ended(pid_t pid) {
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == pid;
}

// Waits for a child for up to a minute; one still running then is killed, and the test fails.
process_result finish_in_time(pid_t pid, const scratch_dir& dir) {
    for (int i = 0; i < 600 && !has_ended(pid); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (!has_ended(pid)) {
        ::kill(pid, SIGKILL);
        ADD_FAILURE() << "zetpa-survey did not end";
    }
    return finish_zetpa(pid, dir);
}

TEST(ZetpaSurvey, WholeDefaultSurveyHasTheKnownExtremes) {
    scratch_dir dir;
    process_result r = run_survey({"--csv", "rows.csv"}, dir);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    std::vector<std::string> rows = lines_of(read_file(dir / "rows.csv"));
    ASSERT_EQ(rows.size(), 65537u);
    // The mean and the population deviation of the jackpots, worked out from the rows.
    double sum = 0, squares = 0;
    std::vector<double> jackpots;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        std::size_t field = rows[i].find(',', rows[i].find(',') + 1) + 1;
        jackpots.push_back(std::stod(rows[i].substr(field)));
        sum += jackpots.back();
    }
    double mean = sum / 65536;
    for (double j : jackpots) squares += (j - mean) * (j - mean);
    char expected[64];
    std::snprintf(expected, sizeof expected, "%.2f %.2f", mean, std::sqrt(squares / 65536));
    // Figures measured with the plain loop: jackpots from 344 (seed 30042) to 675 (seed
    // 7262), median 487; the longest dry spell of a run from 1249 to 6201.
    std::vector<std::string> j = words_of(r.out, "jackpots");
    ASSERT_EQ(j.size(), 6u);
    EXPECT_EQ(j[0] + " " + j[1], expected);
    EXPECT_EQ(j[2] + j[3] + j[4] + j[5], "344(30042)675(7262)");
    std::vector<std::string> median = words_of(r.out.substr(r.out.find("percentiles")), "jackpots");
    ASSERT_EQ(median.size(), 7u);
    EXPECT_EQ(median[3], "487");
    std::vector<std::string> dry = words_of(r.out, "longest dry spell");
    ASSERT_GE(dry.size(), 6u);
    EXPECT_EQ(dry[2], "1249");
    EXPECT_EQ(dry[4], "6201");
    EXPECT_EQ(
        rows[0],
        "seed,spins,jackpots,kakuhen_entries,chains,chain_total,longest_chain,longest_dry_spell");
    EXPECT_EQ(rows[1 + 30042].substr(0, 17), "30042,100000,344,");
    EXPECT_EQ(rows[1 + 1], "1,100000,503,155,71,338,17,2181");  // as zetpa -s1 -t reports it
}

TEST(ZetpaSurvey, OutputDoesNotDependOnTheThreads) {
    scratch_dir dir;
    const std::vector<std::string> survey = {"--seeds", "100-499", "--spins",
                                             "30000",   "--rank",  "7"};
    const std::vector<std::string> rows = {"--seeds", "100-499", "--spins", "30000", "--csv", "-"};
    std::string summary, csv;
    for (const char* threads : {"1", "2", "7", "400"}) {
        SCOPED_TRACE(threads);
        std::vector<std::string> a = survey, b = rows;
        a.insert(a.end(), {"--threads", threads});
        b.insert(b.end(), {"--threads", threads});
        process_result s = run_survey(a, dir), c = run_survey(b, dir);
        ASSERT_EQ(s.status, 0);
        ASSERT_EQ(c.status, 0);
        EXPECT_EQ(s.err + c.err, "");
        if (summary.empty()) summary = s.out, csv = c.out;
        EXPECT_TRUE(s.out == summary);
        EXPECT_TRUE(c.out == csv);
    }
    // The rows are the library's rows of single runs, in seed order.
    std::string expected = csv_header();
    for (std::int32_t seed = 100; seed <= 499; ++seed)
        expected += csv_row(survey_seed({30000, -1}, seed));
    EXPECT_TRUE(csv == expected);
}

TEST(ZetpaSurvey, FindListsTheSeedsWithTheirReplayCommands) {
    scratch_dir dir;
    // Seed 1 begins with dry spells of 175, 12 and 8.
    process_result r = run_survey({"--find", "175,12", "--jackpots", "30"}, dir);
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> found = lines_of(r.out);
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(found[0].rfind("seed ", 0), 0u);
    for (const std::string& line : found) {
        std::int32_t seed = std::stoi(line.substr(5));
        std::string command = line.substr(line.find(": ") + 2);
        EXPECT_EQ(command, "zetpa -s" + std::to_string(seed) + " -w30");
        // The command, run, begins as asked.
        process_result z = run_zetpa({"-p", "-m", "-s" + std::to_string(seed), "-w30"}, dir);
        std::vector<std::string> jackpots = lines_of(z.out);
        ASSERT_GE(jackpots.size(), 2u);
        EXPECT_EQ(jackpots[0], "       1   175\r");
        EXPECT_EQ(jackpots[1], "       2    12\r");
    }
    EXPECT_NE(r.out.find("seed 1: zetpa -s1 -w30\n"), std::string::npos);

    // Five jackpots on the first five spins: no seed.
    r = run_survey({"--find", "1,1,1,1,1"}, dir);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
}

TEST(ZetpaSurvey, BadUsageIsOneLineAndStatusTwo) {
    const std::vector<std::vector<std::string>> cases = {
        {"--spins", "12x"},  {"--spins", "0"},
        {"--jackpots", "0"}, {"--seeds", "0-70000"},
        {"--threads", "-2"}, {"--find", "1,,2"},
        {"--frobnicate"},    {"--csv", "no/such/dir/rows.csv"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args[0] + " " + (args.size() > 1 ? args[1] : ""));
        scratch_dir dir;
        process_result r = run_survey(args, dir);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind("zetpa-survey: ", 0), 0u) << r.err;
        EXPECT_EQ(lines_of(r.err).size(), 1u) << r.err;
        EXPECT_FALSE(std::filesystem::exists(dir / "rows.csv"));
    }
    scratch_dir dir;
    process_result help = run_survey({"--help"}, dir);
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--find D1,D2,..."), std::string::npos);
    process_result version = run_survey({"--version"}, dir);
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("zetpa-survey ", 0), 0u);
}

TEST(ZetpaSurvey, InterruptGivesTheLongestCompleteStretchOfSeeds) {
    scratch_dir dir;
    // Runs long enough that the survey is far from done when the signal comes.
    pid_t pid = spawn_program(
        ZETPA_SURVEY_BINARY,
        {"--spins", "0", "--jackpots", "20000", "--threads", "3", "--csv", "rows.csv"}, dir);
    for (int i = 0; i < 300 && lines_of(read_file(dir / "rows.csv")).size() < 20; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ::kill(pid, SIGINT);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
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
    EXPECT_EQ(lines_of(r.out).at(0), "PARTIAL survey: " + count + " of 65536 runs (seeds 0-" +
                                         std::to_string(stretch - 1) +
                                         " of seeds 0-65535), each to 20000 jackpots");
    EXPECT_EQ(r.err, "zetpa-survey: stopped after " + count + " of 65536 runs in seed order\n");
}

TEST(ZetpaSurvey, ClosedPipeEndsQuietlyAndFullDiskIsReported) {
    scratch_dir dir;
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ::close(fds[0]);  // nobody reads
    pid_t pid = spawn_program(
        ZETPA_SURVEY_BINARY, {"--spins", "0", "--jackpots", "20000", "--csv", "-"}, dir,
        [&](posix_spawn_file_actions_t& a) { posix_spawn_file_actions_adddup2(&a, fds[1], 1); });
    ::close(fds[1]);
    process_result r = finish_in_time(pid, dir);
    EXPECT_EQ(r.status, 128 + SIGPIPE);
    EXPECT_EQ(r.err, "");

    r = run_survey({"--seeds", "0-99", "--csv", "/dev/full"}, dir);
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err, "zetpa-survey: /dev/full: write failed\n");
    r = run_survey({"--seeds", "0-99"}, dir, [](posix_spawn_file_actions_t& a) {
        posix_spawn_file_actions_addopen(&a, 1, "/dev/full", O_WRONLY, 0);
    });
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err, "zetpa-survey: standard output: write failed\n");
}

TEST(ZetpaSurvey, ProgressOnlyOnATerminalAndClearedAtTheEnd) {
    int master, slave;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    scratch_dir dir;
    pid_t pid = spawn_program(
        ZETPA_SURVEY_BINARY,
        {"--seeds", "0-3999", "--spins", "0", "--jackpots", "3000", "--threads", "2"}, dir,
        [&](posix_spawn_file_actions_t& a) { posix_spawn_file_actions_adddup2(&a, slave, 2); });
    ::close(slave);
    std::string err;
    char buf[4096];
    for (ssize_t n; (n = ::read(master, buf, sizeof buf)) > 0;)
        err.append(buf, static_cast<std::size_t>(n));
    ::close(master);
    process_result r = finish_in_time(pid, dir);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(err.find("/4000 seeds"), std::string::npos) << err;
    EXPECT_NE(err.find("seeds/s"), std::string::npos) << err;
    EXPECT_EQ(err.substr(err.size() - 4), "\r\x1b[K");  // the line cleared
    EXPECT_EQ(r.out.rfind("Survey of 4000 runs", 0), 0u);
}

}  // namespace
}  // namespace zetpa::testing
