#pragma once

// Runs the built programs as separate processes, for tests of statuses, files and streams.
// The platform's half (run_binary_posix.h, run_binary_windows.h) starts the child, tells
// whether it has ended, waits for it and kills it; this half waits with deadlines, so
// that a loaded machine makes a test slower and never fails it, while a child that hangs
// fails its test instead of holding the test run, and ends every child that a test left
// running (an assertion that returned early, say).

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace zetpa::testing {

inline std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

/// The size of a file; 0 while it does not exist.
inline std::uintmax_t file_size_of(const std::filesystem::path& path) {
    std::error_code error;
    std::uintmax_t size = std::filesystem::file_size(path, error);
    return error ? 0 : size;
}

inline void write_file(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

/// A fresh, empty working directory, removed afterwards.
class scratch_dir {
public:
    scratch_dir();
    ~scratch_dir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

struct process_result {
    int status = -1;         // exit status, or 128 + signal
    bool by_signal = false;  // a signal ended it (POSIX), rather than an exit with 128 + N
    std::string out, err;
};

/// How long a test waits for what it expects (a file to grow, a child to take a signal or
/// to end after one): a minute, far beyond what the slowest machine takes, so that a test
/// fails on what it finds and never on how long it took.
inline constexpr std::chrono::seconds patience{60};

/// How long a child may take to end by itself before it counts as hung: a whole survey
/// under the sanitizers on a machine whose every core is busy stays well inside it.
inline constexpr std::chrono::minutes run_patience{10};

/// Polls `done` until it holds; false once `limit` has passed without it.
inline bool wait_until(const std::function<bool()>& done,
                       std::chrono::milliseconds limit = patience) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace zetpa::testing

#ifdef _WIN32
#include "test_support/run_binary_windows.h"
#else
#include "test_support/run_binary_posix.h"
#endif

namespace zetpa::testing {

/// The children started and not yet waited for.
inline std::vector<child_process>& unfinished_children() {
    static std::vector<child_process> children;
    return children;
}

/// Ends, after each test, the children it left running.
class end_unfinished_children : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override {
        for (child_process child : unfinished_children()) {
            kill_child(child);
            wait_for_child(child);
        }
        unfinished_children().clear();
    }
};

// Registered with GoogleTest once, before any test runs.
inline const bool children_ended_after_each_test = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new end_unfinished_children);
    return true;
}();

/// `binary` started as start_program starts it, and ended after the test if the test does
/// not wait for it.
inline child_process spawn_program(const std::string& binary, const std::vector<std::string>& args,
                                   const scratch_dir& dir, const spawn_setup& setup = {},
                                   const inherited_state& state = {}) {
    child_process child = start_program(binary, args, dir, setup, state);
    unfinished_children().push_back(child);
    return child;
}

/// zetpa, started as spawn_program starts a program.
inline child_process spawn_zetpa(const std::vector<std::string>& args, const scratch_dir& dir,
                                 const spawn_setup& setup = {}, const inherited_state& state = {}) {
    return spawn_program(ZETPA_BINARY, args, dir, setup, state);
}

/// Waits for a child started by spawn_program, for up to `limit`, and collects its status
/// and what it wrote to the files of its standard output and error. A child still running
/// then is killed, and the test fails.
inline process_result finish_within(child_process child, const scratch_dir& dir,
                                    std::chrono::milliseconds limit) {
    if (!wait_until([&] { return has_ended(child); }, limit)) {
        kill_child(child);
        ADD_FAILURE() << "the child did not end within "
                      << std::chrono::duration_cast<std::chrono::seconds>(limit).count() << " s";
    }
    auto& children = unfinished_children();
    children.erase(std::remove(children.begin(), children.end(), child), children.end());
    process_result r;
    r.status = wait_for_child(child, &r.by_signal);
    r.out = read_file(dir / ".stdout");
    r.err = read_file(dir / ".stderr");
    std::filesystem::remove(dir / ".stdout");
    std::filesystem::remove(dir / ".stderr");
    return r;
}

/// Waits for a child that ends by itself (see run_patience).
inline process_result finish_zetpa(child_process child, const scratch_dir& dir) {
    return finish_within(child, dir, run_patience);
}

/// Waits for a child that a test has asked to end, by a signal, an event or a closed pipe.
inline process_result finish_in_time(child_process child, const scratch_dir& dir) {
    return finish_within(child, dir, patience);
}

inline process_result run_zetpa(const std::vector<std::string>& args, const scratch_dir& dir,
                                const spawn_setup& setup = {}, const inherited_state& state = {}) {
    return finish_zetpa(spawn_zetpa(args, dir, setup, state), dir);
}

}  // namespace zetpa::testing
