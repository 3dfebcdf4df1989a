#pragma once

// The Windows half of run_binary.h: CreateProcess with the standard handles on files,
// WaitForSingleObject and TerminateProcess.

#include <windows.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace zetpa::testing {

inline scratch_dir::scratch_dir() {
    static std::atomic<unsigned> count{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto name =
            "zetpa-test-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(count++);
        path_ = std::filesystem::temp_directory_path() / name;
        if (std::filesystem::create_directory(path_)) return;
    }
    throw std::runtime_error("no fresh scratch directory");
}

/// A started child; its handle is closed by wait_for_child.
using child_process = HANDLE;

/// How the child's standard handles are set up before it starts, beyond the defaults.
/// A handle put into the STARTUPINFO must be inheritable.
using spawn_setup = std::function<void(STARTUPINFOA&)>;

/// What the child inherits beyond its handles: nothing that a test sets on Windows,
/// which has no signal mask and no file-size limit to hand over.
struct inherited_state {};

/// One argument quoted as the C runtime's start-up splits it again.
inline std::string quoted_argument(const std::string& arg) {
    if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) return arg;
    std::string out = "\"";
    std::size_t backslashes = 0;
    for (char c : arg) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled, and the quote escaped.
        out.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
        backslashes = 0;
        out += c;
    }
    out.append(2 * backslashes, '\\');
    return out + "\"";
}

inline HANDLE inheritable_file(const std::filesystem::path& path, DWORD access, DWORD disposition) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE h = CreateFileA(path.string().c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           &inherit, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) throw std::runtime_error("CreateFile " + path.string());
    return h;
}

/// Starts `binary` with `args` in `dir`; standard input is NUL, standard output and
/// standard error go to files there (so both are block-buffered) unless `setup` changes
/// them.
inline HANDLE start_program(const std::string& binary, const std::vector<std::string>& args,
                            const scratch_dir& dir, const spawn_setup& setup = {},
                            const inherited_state& = {}) {
    HANDLE in = inheritable_file("NUL", GENERIC_READ, OPEN_EXISTING);
    HANDLE out = inheritable_file(dir / ".stdout", GENERIC_WRITE, CREATE_ALWAYS);
    HANDLE err = inheritable_file(dir / ".stderr", GENERIC_WRITE, CREATE_ALWAYS);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = err;
    if (setup) setup(startup);
    std::string command_line = quoted_argument(binary);
    for (const std::string& a : args) command_line += " " + quoted_argument(a);
    PROCESS_INFORMATION child{};
    std::string dir_path = dir.path().string();
    // Wine now and then fails a start while many processes start at once (error 1359,
    // an internal error). A start that failed made no process and read or wrote nothing,
    // so it is tried again, a few times, before the test is told.
    BOOL started = FALSE;
    for (int attempt = 0; attempt < 5 && !started; ++attempt) {
        if (attempt > 0) Sleep(static_cast<DWORD>(200 * attempt));
        started = CreateProcessA(binary.c_str(), command_line.data(), nullptr, nullptr, TRUE, 0,
                                 nullptr, dir_path.c_str(), &startup, &child);
    }
    CloseHandle(in);
    CloseHandle(out);
    CloseHandle(err);
    if (!started)
        throw std::runtime_error("CreateProcess: error " + std::to_string(GetLastError()));
    CloseHandle(child.hThread);
    return child.hProcess;
}

/// Whether the child has ended, leaving it to be waited for.
inline bool has_ended(HANDLE child) { return WaitForSingleObject(child, 0) == WAIT_OBJECT_0; }

/// Waits for the child to end and closes its handle: its exit status. No signal ends a
/// process on Windows, so `by_signal`, when given, is false.
inline int wait_for_child(HANDLE child, bool* by_signal = nullptr) {
    WaitForSingleObject(child, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(child, &status);
    CloseHandle(child);
    if (by_signal) *by_signal = false;
    return static_cast<int>(status);
}

/// Ends the child at once, leaving it to be waited for.
inline void kill_child(HANDLE child) { TerminateProcess(child, 1); }

}  // namespace zetpa::testing
