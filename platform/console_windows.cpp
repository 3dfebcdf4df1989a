#include <io.h>
#include <windows.h>

#include <atomic>

#include "platform/console.h"
#include "platform/console_windows.h"
#include "platform/windows_codes.h"

namespace zetpa {
namespace {

constexpr UINT shift_jis = 932;

struct console_handle {
    HANDLE handle = INVALID_HANDLE_VALUE;
    DWORD mode = 0;
    bool changed = false;
    // The console shows colour sequences as text: writes go through write_by_console_calls.
    std::atomic<bool> by_calls{false};
    // The attributes it had: what ESC "[0m" gives, and what the end puts back.
    WORD plain = 0;
    std::atomic<bool> coloured{false};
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

// Writes by console calls go one at a time, so that each is whole on the console whatever
// the other threads write. A lock of their own: putting the console back never waits for a
// write, which may be held up by the console (a selection in its window stops output).
SRWLOCK write_lock = SRWLOCK_INIT;

struct held {
    explicit held(SRWLOCK& l = lock) : l_(l) { AcquireSRWLockExclusive(&l_); }
    ~held() { ReleaseSRWLockExclusive(&l_); }
    held(const held&) = delete;
    held& operator=(const held&) = delete;

private:
    SRWLOCK& l_;
};

// Whether this console interprets the colour sequences once virtual-terminal processing is
// on, tried on a screen buffer of its own that is never shown: a console that keeps a
// sequence's bytes as characters moves its cursor on by their count. Wine's console (8)
// takes the mode and does so; Windows' before 10 refuses the mode.
bool console_interprets_sequences() {
    HANDLE probe = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                             CONSOLE_TEXTMODE_BUFFER, nullptr);
    if (probe == INVALID_HANDLE_VALUE) return true;  // nothing known: the mode stands
    static constexpr char reset[] = "\x1b[0m";
    DWORD mode = 0, written = 0;
    CONSOLE_SCREEN_BUFFER_INFO before{}, after{};
    bool interprets = GetConsoleMode(probe, &mode) &&
                      SetConsoleMode(probe, mode | ENABLE_PROCESSED_OUTPUT |
                                                ENABLE_VIRTUAL_TERMINAL_PROCESSING) &&
                      GetConsoleScreenBufferInfo(probe, &before) &&
                      WriteFile(probe, reset, sizeof reset - 1, &written, nullptr) &&
                      GetConsoleScreenBufferInfo(probe, &after) &&
                      after.dwCursorPosition.X == before.dwCursorPosition.X &&
                      after.dwCursorPosition.Y == before.dwCursorPosition.Y;
    CloseHandle(probe);
    return interprets;
}

// The colours of the sequences, 0 to 7 (black, red, green, yellow, blue, magenta, cyan,
// white), in the console's bits: red 4, green 2, blue 1.
WORD console_colour(int ansi) {
    return static_cast<WORD>((ansi & 1 ? 4 : 0) | (ansi & 2 ? 2 : 0) | (ansi & 4 ? 1 : 0));
}

constexpr WORD text_colour_bits = 0x0007, background_bits = 0x0070;

bool write_text(HANDLE h, std::string_view text, write_outcome& outcome) {
    while (!text.empty()) {
        DWORD written = 0;
        DWORD chunk = text.size() > 0x40000000 ? 0x40000000 : static_cast<DWORD>(text.size());
        if (!WriteFile(h, text.data(), chunk, &written, nullptr)) {
            outcome = {outcome_of_write_error(GetLastError()), 0};
            return false;
        }
        text.remove_prefix(written);
    }
    return true;
}

// ESC "[K" with 0 (or none), 1 or 2: blanks from the cursor to the end of the line, from
// its start to the cursor, or all of it, in the present colours; the cursor stays.
void clear_in_line(HANDLE h, std::string_view parameters) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(h, &info)) return;
    COORD from = info.dwCursorPosition;
    SHORT to = static_cast<SHORT>(info.dwSize.X - 1);
    if (parameters == "1" || parameters == "2") from.X = 0;
    if (parameters == "1") to = info.dwCursorPosition.X;
    DWORD cells = static_cast<DWORD>(to - from.X + 1), done = 0;
    FillConsoleOutputCharacterA(h, ' ', cells, from, &done);
    FillConsoleOutputAttribute(h, info.wAttributes, cells, from, &done);
}

// The length of the control sequence at the start of `text` (ESC "[", parameters, one
// final byte), or 0 when it holds none whole.
std::size_t sequence_length(std::string_view text) {
    if (text.size() < 3 || text[0] != '\x1b' || text[1] != '[') return 0;
    for (std::size_t i = 2; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x40 && c <= 0x7E) return i + 1;
        if (c < 0x20 || c > 0x3F) return 0;
    }
    return 0;
}

}  // namespace

unsigned short attributes_after(std::string_view parameters, unsigned short attributes,
                                unsigned short plain) {
    WORD a = attributes;
    for (;;) {
        std::size_t end = parameters.find(';');
        std::string_view p = parameters.substr(0, end);
        int n = 0;
        for (char c : p) n = c >= '0' && c <= '9' && n < 1000 ? n * 10 + (c - '0') : n;
        if (n == 0)
            a = plain;
        else if (n == 1)
            a |= FOREGROUND_INTENSITY;
        else if (n == 22)
            a &= static_cast<WORD>(~FOREGROUND_INTENSITY);
        else if (n == 4)
            a |= COMMON_LVB_UNDERSCORE;
        else if (n == 24)
            a &= static_cast<WORD>(~COMMON_LVB_UNDERSCORE);
        else if (n >= 30 && n <= 37)
            a = static_cast<WORD>((a & ~text_colour_bits) | console_colour(n - 30));
        else if (n == 39)
            a = static_cast<WORD>((a & ~text_colour_bits) | (plain & text_colour_bits));
        else if (n >= 40 && n <= 47)
            a = static_cast<WORD>((a & ~background_bits) | console_colour(n - 40) << 4);
        else if (n == 49)
            a = static_cast<WORD>((a & ~background_bits) | (plain & background_bits));
        if (end == std::string_view::npos) return a;
        parameters.remove_prefix(end + 1);
    }
}

bool write_by_console_calls(int fd, const char* data, std::size_t size, write_outcome& outcome) {
    if (fd != 1 && fd != 2) return false;
    console_handle& c = outputs[fd - 1];
    if (!c.by_calls.load()) return false;
    held guard(write_lock);
    outcome = {write_outcome::kind::written, size};
    std::string_view rest(data, size);
    while (!rest.empty()) {
        std::size_t escape = rest.find('\x1b', 1);
        std::size_t length = sequence_length(rest);
        if (length == 0) {
            // Text up to the next sequence; an ESC that starts none is shown as it is.
            std::string_view text = rest.substr(0, escape);
            if (!write_text(c.handle, text, outcome)) return true;
            rest.remove_prefix(text.size());
            continue;
        }
        std::string_view parameters = rest.substr(2, length - 3);
        char final_byte = rest[length - 1];
        if (final_byte == 'm') {
            CONSOLE_SCREEN_BUFFER_INFO info{};
            if (GetConsoleScreenBufferInfo(c.handle, &info)) {
                SetConsoleTextAttribute(c.handle,
                                        attributes_after(parameters, info.wAttributes, c.plain));
                c.coloured.store(true);
            }
        } else if (final_byte == 'K') {
            clear_in_line(c.handle, parameters);
        } else if (!write_text(c.handle, rest.substr(0, length), outcome)) {
            return true;
        }
        rest.remove_prefix(length);
    }
    return true;
}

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
        // Windows before 10 lacks the mode; the writes then make the colours by calls.
        c.changed = SetConsoleMode(c.handle, c.mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
    }
    state = console_state::set_up;
    if (!any_console) return;
    found_code_page = GetConsoleOutputCP();
    if (found_code_page != shift_jis) SetConsoleOutputCP(shift_jis);
    // Where the console would show the sequences as text, taking a column for each of
    // their bytes, the writes do them by the console's calls instead.
    bool interprets = console_interprets_sequences();
    for (console_handle& c : outputs) {
        CONSOLE_SCREEN_BUFFER_INFO info{};
        if (c.handle == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(c.handle, &info))
            continue;
        c.plain = info.wAttributes;
        c.by_calls.store(!c.changed || !interprets);
    }
}

void restore_console() {
    held guard;
    bool was_set_up = state == console_state::set_up;
    state = console_state::put_back;
    if (!was_set_up) return;
    // Backwards: when both are one console, the first mode read is the one it had.
    for (int i = 1; i >= 0; --i) {
        console_handle& c = outputs[i];
        c.by_calls.store(false);
        if (c.coloured.load()) SetConsoleTextAttribute(c.handle, c.plain);
        if (c.changed) SetConsoleMode(c.handle, c.mode);
    }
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
