#include <io.h>
#include <windows.h>

#include <atomic>

#include "cli/console.h"

namespace zetpa {
namespace {

constexpr UINT shift_jis = 932;

struct console_handle {
    HANDLE handle = INVALID_HANDLE_VALUE;
    DWORD mode = 0;
    bool changed = false;
};

// Standard output and standard error; both may be the same console.
console_handle outputs[2];
UINT found_code_page = 0;
std::atomic<bool> set_up{false};

}  // namespace

void set_up_console() {
    bool any_console = false;
    const int fds[] = {1, 2};
    for (int i = 0; i < 2; ++i) {
        console_handle& c = outputs[i];
        HANDLE h = reinterpret_cast<HANDLE>(::_get_osfhandle(fds[i]));
        if (!GetConsoleMode(h, &c.mode)) continue;
        // A handle of its own: the mode is put back after the streams have closed theirs.
        HANDLE self = GetCurrentProcess();
        if (!DuplicateHandle(self, h, self, &c.handle, 0, FALSE, DUPLICATE_SAME_ACCESS)) continue;
        any_console = true;
        // Windows before 10 lacks the mode; the sequences then show as they are.
        c.changed = SetConsoleMode(c.handle, c.mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
    }
    if (!any_console) return;
    found_code_page = GetConsoleOutputCP();
    if (found_code_page != shift_jis) SetConsoleOutputCP(shift_jis);
    set_up.store(true);
}

void restore_console() {
    if (!set_up.exchange(false)) return;
    // Backwards: when both are one console, the first mode read is the one it had.
    for (int i = 1; i >= 0; --i)
        if (outputs[i].changed) SetConsoleMode(outputs[i].handle, outputs[i].mode);
    // Whatever page the console shows now (a program may have chosen its own after the
    // set-up), it gets back the one it had.
    if (found_code_page != 0 && found_code_page != GetConsoleOutputCP())
        SetConsoleOutputCP(found_code_page);
}

}  // namespace zetpa
