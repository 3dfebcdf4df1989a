#pragma once

// Runs the built zetpa as a separate process, for tests of statuses, files and streams.

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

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
    scratch_dir() {
        std::string templ = (std::filesystem::temp_directory_path() / "zetpa-test-XXXXXX").string();
        if (!::mkdtemp(templ.data())) throw std::runtime_error("mkdtemp");
        path_ = templ;
    }
    ~scratch_dir() { std::filesystem::remove_all(path_); }
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

struct process_result {
    int status = -1;  // exit status, or 128 + signal
    std::string out, err;
};

/// How the child's descriptors are set up before it starts, beyond the defaults.
using spawn_setup = std::function<void(posix_spawn_file_actions_t&)>;

/// Starts zetpa with `args` in `dir`; standard input is /dev/null, standard output and
/// standard error go to files there (so both are block-buffered) unless `setup` changes
/// them. Returns the child's process id.
inline pid_t spawn_zetpa(const std::vector<std::string>& args, const scratch_dir& dir,
                         const spawn_setup& setup = {}) {
    std::string out_path = (dir / ".stdout").string(), err_path = (dir / ".stderr").string();
    std::string dir_path = dir.path().string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, dir_path.c_str());
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    if (setup) setup(actions);
    std::vector<char*> argv;
    std::string binary = ZETPA_BINARY;
    argv.push_back(binary.data());
    std::vector<std::string> copies = args;
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid;
    int rc = posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) throw std::runtime_error("posix_spawn");
    return pid;
}

/// Waits for a child started by spawn_zetpa and collects what it wrote.
inline process_result finish_zetpa(pid_t pid, const scratch_dir& dir) {
    int wstatus = 0;
    ::waitpid(pid, &wstatus, 0);
    process_result r;
    r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    r.out = read_file(dir / ".stdout");
    r.err = read_file(dir / ".stderr");
    std::filesystem::remove(dir / ".stdout");
    std::filesystem::remove(dir / ".stderr");
    return r;
}

inline process_result run_zetpa(const std::vector<std::string>& args, const scratch_dir& dir,
                                const spawn_setup& setup = {}) {
    return finish_zetpa(spawn_zetpa(args, dir, setup), dir);
}

}  // namespace zetpa::testing
