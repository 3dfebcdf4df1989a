#include <io.h>
#include <windows.h>

#include "platform/console.h"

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
UINT shown_code_page = shift_jis;

// What has been done to the console. It is changed and put back under the lock, so that
// a call from another thread waits until the work under way is done; once put back it
// stays so, even when the setting up has not come yet.
enum class console_state { untouched, set_up, put_back };
SRWLOCK lock = SRWLOCK_INIT;
console_state state = console_state::untouched;

struct held {
    held() { AcquireSRWLockExclusive(&lock); }
    ~held() { ReleaseSRWLockExclusive(&lock); }
    held(const held&) = delete;
    held& operator=(const held&) = delete;
};

}  // namespace

void set_up_console() {
    held guard;
    if (state != console_state::untouched) return;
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
    state = console_state::set_up;
    if (!any_console) return;
    found_code_page = GetConsoleOutputCP();
    if (found_code_page != shift_jis) SetConsoleOutputCP(shift_jis);
}

void restore_console() {
    held guard;
    bool was_set_up = state == console_state::set_up;
    state = console_state::put_back;
    if (!was_set_up) return;
    // Backwards: when both are one console, the first mode read is the one it had.
    for (int i = 1; i >= 0; --i)
        if (outputs[i].changed) SetConsoleMode(outputs[i].handle, outputs[i].mode);
    if (found_code_page != 0 && found_code_page != shown_code_page)
        SetConsoleOutputCP(found_code_page);
}

void show_code_page(unsigned code_page) {
    held guard;
    if (state != console_state::set_up || found_code_page == 0) return;
    if (code_page != shown_code_page) SetConsoleOutputCP(code_page);
    shown_code_page = code_page;
}

}  // namespace zetpa
