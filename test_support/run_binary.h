#pragma once

// Runs the built zetpa as a separate process, for tests of statuses, files and streams.
// The platform's half (run_binary_posix.h, run_binary_windows.h) starts and waits for
// the child: spawn_zetpa, finish_zetpa and the spawn_setup it takes.

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace zetpa::testing {

inline std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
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
    int status = -1;  // exit status, or 128 + signal
    std::string out, err;
};

}  // namespace zetpa::testing

#ifdef _WIN32
#include "test_support/run_binary_windows.h"
#else
#include "test_support/run_binary_posix.h"
#endif

namespace zetpa::testing {

/// zetpa, started as spawn_program starts a program.
inline child_process spawn_zetpa(const std::vector<std::string>& args, const scratch_dir& dir,
                                 const spawn_setup& setup = {}, const inherited_state& state = {}) {
    return spawn_program(ZETPA_BINARY, args, dir, setup, state);
}

/// Waits for a child started by spawn_zetpa and collects what it wrote.
inline process_result finish_zetpa(child_process child, const scratch_dir& dir) {
    process_result r;
    r.status = wait_for_child(child);
    r.out = read_file(dir / ".stdout");
    r.err = read_file(dir / ".stderr");
    std::filesystem::remove(dir / ".stdout");
    std::filesystem::remove(dir / ".stderr");
    return r;
}

inline process_result run_zetpa(const std::vector<std::string>& args, const scratch_dir& dir,
                                const spawn_setup& setup = {}, const inherited_state& state = {}) {
    return finish_zetpa(spawn_zetpa(args, dir, setup, state), dir);
}

}  // namespace zetpa::testing
