// Tests of the whole program: outputs against golden files, statuses, the files that
// error ends leave behind, and the order in which streams reach a shared file.

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/socket.h>
#endif

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "test_support/capture.h"
#include "test_support/run_binary.h"

namespace zetpa::testing {
namespace {

namespace fs = std::filesystem;

const fs::path golden_dir = ZETPA_TESTDATA;

// Compares with a golden file; ZETPA_UPDATE_GOLDEN=1 rewrites it instead.
void expect_golden(const std::string& actual, const std::string& name) {
    fs::path path = golden_dir / name;
    if (std::getenv("ZETPA_UPDATE_GOLDEN")) write_file(path, actual);
    ASSERT_TRUE(fs::exists(path)) << path;
    EXPECT_TRUE(read_file(path) == actual) << "output differs from " << path;
}

struct golden_case {
    std::vector<std::string> args;
    const char* out;  // golden file of standard output, or null
    const char* err;  // golden file of standard error, or null
    int status;
};

TEST(Zetpa, WholeOutputsMatchGoldenFiles) {
    const golden_case cases[] = {
        {{"-p", "-s1", "-l"}, "table_seed1_plain.out", nullptr, 0},
        {{"-s1", "-l", "-w23"}, "table_seed1_colour.out", "finish_colour.err", 0},
        {{"-p", "-s1", "-t"}, "list_report_seed1.out", nullptr, 0},
        {{"-p", "-s1", "-m", "-i", "-w12", "-t"}, "list_count_average_w12.out", nullptr, 0},
        {{"-p", "-s1", "-w8", "-t"}, "report_w8.out", nullptr, 0},
        {{"-p", "-s1", "-w2", "-t"}, "report_w2.out", nullptr, 0},
        {{"-p", "-s1", "-n1", "-t"}, "report_n1.out", "finish_plain.err", 0},
        {{"-p", "-s1", "-n3000000", "-b"}, "brief_seed1.out", nullptr, 0},
        {{"-x"}, "", "usage_colour.err", 1},
        {{"-p", "-n5", "-?"}, "", "usage_plain.err", 1},
    };
    for (const golden_case& c : cases) {
        SCOPED_TRACE(c.args.size() ? c.args.back() : "");
        scratch_dir dir;
        process_result r = run_zetpa(c.args, dir);
        EXPECT_EQ(r.status, c.status);
        if (c.out && *c.out) expect_golden(r.out, c.out);
        if (c.out && !*c.out) {
            EXPECT_EQ(r.out, "");
        }
        if (c.err) expect_golden(r.err, c.err);
    }
}

TEST(Zetpa, LogFileTakesTheResultsAndInfoFileTheReport) {
    scratch_dir dir;
    process_result r = run_zetpa({"-p", "-s1", "-T", "-l", "out.txt"}, dir);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(read_file(dir / "out.txt"), read_file(golden_dir / "table_seed1_plain.out"));
    std::string listed = read_file(golden_dir / "list_report_seed1.out");
    EXPECT_EQ(read_file(dir / "ZETPA.INF"), listed.substr(listed.find("\r\n\r\n") + 2));
    EXPECT_NE(r.err.find(expected_bytes("ログファイル out.txt に結果を出力します.\n")),
              std::string::npos);
    // The log file was asked for with -B: brief lines on the log, report in ZETPA.INF.
    r = run_zetpa({"-B", "-s1", "-p", "-n3000000"}, dir);
    EXPECT_EQ(r.out, read_file(golden_dir / "brief_seed1.out").substr(0, r.out.size()));
    EXPECT_EQ(r.out.find("\r\n\r\n"), std::string::npos);
    EXPECT_EQ(read_file(dir / "ZETPA.INF").substr(0, 2), "\r\n");
}

TEST(Zetpa, FilesThatExistedLongerAreEmptiedFirst) {
    // A log file and ZETPA.INF from an earlier, longer run hold only this run's bytes
    // afterwards, nothing of the old ones beyond them; a run that ends with an error
    // after opening ZETPA.INF leaves it empty.
    scratch_dir fresh, dir;
    const std::vector<std::string> args = {"-p", "-s1", "-w30", "-T", "out.txt"};
    ASSERT_EQ(run_zetpa(args, fresh).status, 0);
    const std::string old_bytes(100000, 'x');
    for (const char* name : {"out.txt", "ZETPA.INF"}) write_file(dir / name, old_bytes);
    EXPECT_EQ(run_zetpa(args, dir).status, 0);
    EXPECT_EQ(read_file(dir / "out.txt"), read_file(fresh / "out.txt"));
    EXPECT_EQ(read_file(dir / "ZETPA.INF"), read_file(fresh / "ZETPA.INF"));

    write_file(dir / "ZETPA.INF", old_bytes);
    EXPECT_EQ(run_zetpa({"-T", "-x"}, dir).status, 1);
    EXPECT_EQ(read_file(dir / "ZETPA.INF"), "");
}

TEST(Zetpa, ErrorEndsAndTheFilesTheyLeave) {
    const std::string banner_end = "developers\r\n\r\n";
    {
        scratch_dir dir;
        process_result r = run_zetpa({"-T", "-x", "out.txt"}, dir);
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(fs::exists(dir / "ZETPA.INF"));
        EXPECT_EQ(fs::file_size(dir / "ZETPA.INF"), 0u);
        EXPECT_FALSE(fs::exists(dir / "out.txt"));
    }
    {
        scratch_dir dir;
        process_result r = run_zetpa({"-p", "-B", "missing/out.txt"}, dir);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err.substr(r.err.find(banner_end) + banner_end.size()),
                  expected_bytes("ログファイルがオープンできません.\n"));
        EXPECT_EQ(fs::file_size(dir / "ZETPA.INF"), 0u);
        EXPECT_EQ(r.out, "");
    }
    {
        scratch_dir dir;
        fs::create_directory(dir / "ZETPA.INF");  // cannot be opened for writing
        process_result r = run_zetpa({"-p", "-t", "-T", "out.txt"}, dir);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err.substr(r.err.find(banner_end) + banner_end.size()),
                  expected_bytes("ログファイル out.txt に結果を出力します.\n"
                                 "情報出力用ファイル(ZETPA.INF)がオープンできません.\n"));
        EXPECT_EQ(fs::file_size(dir / "out.txt"), 0u);
    }
}

TEST(Zetpa, SeedComesFromTheClockUnlessGiven) {
    scratch_dir dir;
    auto before = static_cast<std::int32_t>(std::time(nullptr));
    process_result r = run_zetpa({"-p", "-n30000"}, dir);
    auto after = static_cast<std::int32_t>(std::time(nullptr));
    bool matched = false;
    for (std::int32_t seed = before; seed <= after; ++seed)
        matched |= run_zetpa({"-p", "-n30000", "-s" + std::to_string(seed)}, dir).out == r.out;
    EXPECT_TRUE(matched);
    // Only the low 16 bits reach the generator.
    EXPECT_EQ(run_zetpa({"-p", "-s65536"}, dir).out, run_zetpa({"-p", "-s0"}, dir).out);
    EXPECT_EQ(run_zetpa({"-p", "-s-1"}, dir).out, run_zetpa({"-p", "-s65535"}, dir).out);
    EXPECT_EQ(run_zetpa({"-p", "-s100000"}, dir).out, run_zetpa({"-p", "-s34464"}, dir).out);
}

#ifndef _WIN32
// These two set up the child's descriptors with posix_spawn's file actions.

TEST(Zetpa, SharedFileGetsStandardOutputThenStandardError) {
    // Both streams are block-buffered on a file; at the end standard output is flushed
    // before standard error, so in a shared file the results come first.
    scratch_dir dir;
    process_result separate = run_zetpa({"-s1", "-w3"}, dir);
    process_result shared = run_zetpa({"-s1", "-w3"}, dir, [](posix_spawn_file_actions_t& a) {
        posix_spawn_file_actions_adddup2(&a, 1, 2);
    });
    EXPECT_EQ(shared.out, separate.out + separate.err);
}

TEST(Zetpa, OutputOffATerminalGoesInBlocksOfFiveHundredTwelve) {
    // A socket that keeps message boundaries as standard output shows each write().
    scratch_dir dir;
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds), 0);
    process_result r = run_zetpa({"-p", "-s1", "-t"}, dir, [&](posix_spawn_file_actions_t& a) {
        posix_spawn_file_actions_adddup2(&a, fds[1], 1);
    });
    ::close(fds[1]);
    EXPECT_EQ(r.status, 0);
    std::vector<std::string> writes;
    std::string buf(1 << 16, '\0');
    for (ssize_t n; (n = ::recv(fds[0], buf.data(), buf.size(), MSG_DONTWAIT)) > 0;)
        writes.emplace_back(buf.data(), static_cast<std::size_t>(n));
    ::close(fds[0]);
    std::string all;
    for (const std::string& w : writes) all += w;
    EXPECT_EQ(all, read_file(golden_dir / "list_report_seed1.out"));
    ASSERT_GT(writes.size(), 2u);
    for (std::size_t i = 0; i + 1 < writes.size(); ++i) {
        auto crs = static_cast<std::size_t>(std::count(writes[i].begin(), writes[i].end(), '\r'));
        EXPECT_EQ(writes[i].size() - crs, 512u) << "write " << i;
    }
}

#endif

}  // namespace
}  // namespace zetpa::testing
