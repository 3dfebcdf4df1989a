#include <io.h>
#include <windows.h>

#include <cstdlib>
#include <thread>

#include "platform/descriptors.h"
#include "platform/system.h"

namespace zetpa {

int terminal_columns(int fd) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    HANDLE h = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
    if (!is_terminal(fd) || !GetConsoleScreenBufferInfo(h, &info)) return 0;
    // The visible window, not the buffer, which is often far wider.
    return info.srWindow.Right - info.srWindow.Left + 1;
}

int processors_available() {
    // Every processor group's, as the survey's threads may run in any.
    DWORD n = GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
    if (n == 0) n = std::thread::hardware_concurrency();
    return n > 0 ? static_cast<int>(n) : 1;
}

// The process heap is one for all threads already, and a thread's stack is reserved at
// the size the program's header gives.
void spare_thread_address_space() {}
int threads_within_limits(int wanted) { return wanted; }

std::string messages_locale() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* value = std::getenv(name); value && *value) return value;
    // A Windows console has no locale of its own in the environment: the language the
    // user reads the system's texts in stands for it.
    return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_JAPANESE ? "ja_JP" : "en_US";
}

std::string messages_languages() {
    const char* value = std::getenv("LANGUAGE");
    return value ? value : "";
}

}  // namespace zetpa
