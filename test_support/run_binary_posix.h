#pragma once

// The POSIX half of run_binary.h: posix_spawn, waitid and kill.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace zetpa::testing {

inline scratch_dir::scratch_dir() {
    std::string templ = (std::filesystem::temp_directory_path() / "zetpa-test-XXXXXX").string();
    if (!::mkdtemp(templ.data())) throw std::runtime_error("mkdtemp");
    path_ = templ;
}

using child_process = pid_t;

/// How the child's descriptors are set up before it starts, beyond the defaults.
using spawn_setup = std::function<void(posix_spawn_file_actions_t&)>;

/// What the child inherits beyond its descriptors, as a parent may hand it over.
struct inherited_state {
    std::vector<int> blocked{};  // signals blocked in its signal mask
    std::vector<int> ignored{};  // signals whose action is SIG_IGN
    rlim_t file_size_limit = RLIM_INFINITY;
};

/// Starts `binary` with `args` in `dir`; standard input is /dev/null, standard output and
/// standard error go to files there (so both are block-buffered) unless `setup` changes
/// them. Returns the child's process id.
inline pid_t start_program(const std::string& binary, const std::vector<std::string>& args,
                           const scratch_dir& dir, const spawn_setup& setup = {},
                           const inherited_state& state = {}) {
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
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t mask;
    sigemptyset(&mask);
    for (int s : state.blocked) sigaddset(&mask, s);
    posix_spawnattr_setsigmask(&attributes, &mask);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    std::vector<char*> argv;
    std::string name = binary;
    argv.push_back(name.data());
    std::vector<std::string> copies = args;
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);

    // Ignored actions and resource limits pass to the child as this process has them at
    // the spawn, so they are set here for that moment only.
    std::vector<struct sigaction> old_actions(state.ignored.size());
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    for (std::size_t i = 0; i < state.ignored.size(); ++i)
        ::sigaction(state.ignored[i], &ignore, &old_actions[i]);
    rlimit old_limit{};
    ::getrlimit(RLIMIT_FSIZE, &old_limit);
    rlimit limit = old_limit;
    if (state.file_size_limit != RLIM_INFINITY) limit.rlim_cur = state.file_size_limit;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    pid_t pid;
    int rc = posix_spawn(&pid, binary.c_str(), &actions, &attributes, argv.data(), environ);
    ::setrlimit(RLIMIT_FSIZE, &old_limit);
    for (std::size_t i = 0; i < state.ignored.size(); ++i)
        ::sigaction(state.ignored[i], &old_actions[i], nullptr);

    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) throw std::runtime_error("posix_spawn");
    return pid;
}

/// Whether the child has ended, leaving it to be waited for.
inline bool has_ended(pid_t pid) {
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == pid;
}

/// Waits for the child to end: its exit status, or 128 + the signal that ended it;
/// `by_signal`, when given, tells the two apart.
inline int wait_for_child(pid_t pid, bool* by_signal = nullptr) {
    int wstatus = 0;
    while (::waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
    }
    if (by_signal) *by_signal = WIFSIGNALED(wstatus);
    return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
}

/// Ends the child at once, leaving it to be waited for.
inline void kill_child(pid_t pid) { ::kill(pid, SIGKILL); }

}  // namespace zetpa::testing
