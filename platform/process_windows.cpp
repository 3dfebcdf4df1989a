// The Windows form of the process layer: console control events for signals, pipe
// errors from GetLastError for SIGPIPE, and the console put back at every end.

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <csignal>
#include <cstdint>

#include "platform/console.h"
#include "platform/process.h"
#include "platform/process_half.h"
#include "platform/text_stream.h"
#include "platform/windows_codes.h"

namespace zetpa {

// Ctrl-C is SIGINT (130), Ctrl-Break the C runtime's SIGBREAK (149), closing the console
// window a hangup (129).
int signal_for_event(unsigned long event) {
    constexpr int hangup_signal = 1;
    switch (event) {
        case CTRL_C_EVENT: return SIGINT;
        case CTRL_BREAK_EVENT: return SIGBREAK;
        case CTRL_CLOSE_EVENT: return hangup_signal;
        default: return 0;
    }
}

namespace {

// Runs on a thread that the system starts for the event.
BOOL WINAPI on_control_event(DWORD event) {
    int signal_number = signal_for_event(event);
    if (signal_number == 0) return FALSE;
    // The user insists long after the run was asked to end: end now.
    if (process_half::take_interrupt(signal_number) == process_half::interrupt_is::insisting)
        end_by_signal(signal_number);
    // For a closing window the system ends the process as soon as this returns; wait
    // here for the run to end it, its files written (the system allows a few seconds).
    if (event == CTRL_CLOSE_EVENT) Sleep(INFINITE);
    return TRUE;
}

}  // namespace

void guard_standard_descriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::_get_osfhandle(fd) < 0) {
            // When the number is free, NUL takes it: the lowest free number is taken, and
            // every lower one is open by now. msvcrt counts 0, 1 and 2 as open even
            // without a handle; NUL then gets a higher number and is closed again, and no
            // later file can take theirs either.
            int taken = ::_open("NUL", _O_RDONLY);
            if (taken != fd && taken >= 0) ::_close(taken);
        }
        // The streams make CR LF themselves; text mode would double the CR.
        ::_setmode(fd, _O_BINARY);
    }
    set_up_console();
}

void end_quietly_on_broken_pipe(void (*stop)()) { text_stream::on_broken_pipe(stop); }

// Windows has no file-size limit that ends a process; a write past what the disk holds
// simply fails.
void fail_writes_past_file_size_limit() {}

void catch_interrupts(void (*stop)()) {
    process_half::set_interrupt_stop(stop);
    // As early as the program can: an event once the console is changed must put it back,
    // and one before the run must end it with what was written so far, not by the
    // system's default, which writes nothing and runs the libraries' clean-up. A process
    // started with Ctrl-C disabled (as a new process group is) never receives it, so that
    // stays as the parent set it. The handler stays until the process ends: without it an
    // event during the final closing would end the process at once, the files short and
    // the console not put back.
    SetConsoleCtrlHandler(on_control_event, TRUE);
}

// Each event comes on a thread that the system starts for it, whatever the others do.
void call_with_interrupts_blocked(void (*call)(void*), void* context) { call(context); }

void end_by_signal(int signal_number) {
    restore_console();
    // At once, as a signal's default action ends a process: no library's clean-up runs.
    // The event's thread calls this while the main thread may hold a lock of the C
    // runtime or the heap, and ExitProcess, which ends the other threads first and then
    // runs that clean-up, could wait for such a lock forever.
    auto status = static_cast<UINT>(exit_status::interrupted(signal_number));
    TerminateProcess(GetCurrentProcess(), status);
    ExitProcess(status);
}

std::int64_t process_half::monotonic_ns() {
    return static_cast<std::int64_t>(GetTickCount64()) * 1'000'000 + 1;
}

// Windows has no SIGPIPE: a closed pipe ends the process through end_by_signal with the
// status that a shell reports for SIGPIPE on POSIX, 141. The console is put back last,
// once every stream is closed.
void process_half::exit_with(int status) {
    restore_console();
    ExitProcess(static_cast<UINT>(status));
}

}  // namespace zetpa
