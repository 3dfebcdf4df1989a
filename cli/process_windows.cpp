// The Windows form of the process layer: console control events for signals, pipe
// errors from GetLastError for SIGPIPE, and the console put back at every end.

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <atomic>
#include <csignal>
#include <cstdlib>

#include "cli/console.h"
#include "cli/process.h"
#include "report/streams.h"
#include "sim/stop_request.h"

namespace zetpa {
namespace {

// Windows has no SIGPIPE; a closed pipe ends the process with the status a shell reports
// for it on POSIX.
constexpr int broken_pipe_status = 128 + 13;

// The signal that each control event stands for, as its exit status tells: Ctrl-C is
// SIGINT, Ctrl-Break the C runtime's SIGBREAK, the closing console window a hangup.
constexpr int hangup = 1;
int signal_for(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
            return SIGINT;
        case CTRL_BREAK_EVENT:
            return SIGBREAK;
        case CTRL_CLOSE_EVENT:
            return hangup;
        default:
            return 0;
    }
}

std::atomic<int> caught_signal{0};
std::atomic<ULONGLONG> first_caught_at{0};

// Runs on a thread of its own that the system starts for the event.
BOOL WINAPI on_control_event(DWORD event) {
    int signal_number = signal_for(event);
    if (signal_number == 0) return FALSE;
    ULONGLONG now = GetTickCount64();
    int expected = 0;
    if (caught_signal.compare_exchange_strong(expected, signal_number)) {
        first_caught_at.store(now);
        request_stop();
    } else if (now - first_caught_at.load() > 1000) {
        // More than a second after the first: the run is stuck ending; end now. Events
        // within the second are the same request again (one key press can reach a
        // process more than once).
        restore_console();
        ExitProcess(static_cast<UINT>(exit_status::interrupted(signal_number)));
    }
    // For a closing window the system ends the process once this returns; wait here for
    // the run to end it, its files written (the system allows some seconds for that).
    if (event == CTRL_CLOSE_EVENT) Sleep(INFINITE);
    return TRUE;
}

}  // namespace

void guard_standard_descriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::_get_osfhandle(fd) < 0) {
            // The lowest free number is taken, and every lower one is open by now.
            int taken = ::_open("NUL", _O_RDONLY);
            if (taken != fd && taken >= 0) ::_close(taken);
        }
        // The streams make CR LF themselves; text mode would double the CR.
        ::_setmode(fd, _O_BINARY);
    }
    set_up_console();
}

void end_quietly_on_broken_pipe() {
    text_stream::on_broken_pipe(request_stop);
}

// A process started with Ctrl-C disabled (as a new process group is) never receives it,
// so that stays as the parent set it.
void catch_interrupts() {
    SetConsoleCtrlHandler(on_control_event, TRUE);
}

// The handler stays until the process ends: without it an event during the final
// flush would end the process at once, the files short and the console not put back.
int release_interrupts() {
    return caught_signal.load();
}

void end_process(int status) {
    flush_all_streams();
    restore_console();
    std::_Exit(any_broken_pipe() ? broken_pipe_status : status);
}

}  // namespace zetpa
