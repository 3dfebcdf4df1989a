#include <emscripten.h>

#include "platform/descriptors.h"

// The browser's module has no descriptors: standard output and standard error go to the
// page's console, and the files are kept by the page (run_worker.js), which offers their
// bytes to be saved. The worker's Module object holds the functions called here.

namespace zetpa {
namespace {

// clang-format off
EM_JS(void, page_write, (int fd, const char* data, std::size_t size), {
    Module.zetpa_write(fd, HEAPU8.slice(data, data + size));
});
EM_JS(int, page_open, (const char* name, bool emptied), {
    return Module.zetpa_open(UTF8ToString(name), emptied);
});
EM_JS(bool, page_empty, (int fd), {
    return Module.zetpa_empty(fd);
});
EM_JS(bool, page_same_file, (int a, int b), {
    return Module.zetpa_same_file(a, b);
});
EM_JS(void, page_close, (int fd), {
    Module.zetpa_close(fd);
});
EM_JS(void, page_end_slice, (), {
    Module.zetpa_end_slice();
});
// clang-format on

// How long the run goes on between two looks at the worker's messages: long enough that
// the pause costs little, short enough that the page's Stop answers at once.
constexpr double slice_ms = 50;
double slice_began = -1;

// The run is made in slices: when a slice has lasted long enough, the output so far goes
// to the page and the module sleeps (asyncify unwinds the stack to the worker's event
// loop), so that a Stop from the page can arrive before the run goes on.
void end_slice_when_due() {
    double now = emscripten_get_now();
    if (slice_began < 0) slice_began = now;
    if (now - slice_began < slice_ms) return;
    page_end_slice();
    emscripten_sleep(0);
    slice_began = emscripten_get_now();
}

}  // namespace

write_outcome write_descriptor(int fd, const char* data, std::size_t size) {
    page_write(fd, data, size);
    end_slice_when_due();
    return {write_outcome::kind::written, size};
}

bool wait_until_writable(int) { return true; }

bool close_descriptor(int fd) {
    page_close(fd);
    return true;
}

// The page's console shows each print at once, as a terminal does.
bool is_terminal(int fd) { return fd == 1 || fd == 2; }

int open_for_writing(const char* name) { return page_open(name, true); }

int open_for_writing_unemptied(const char* name) { return page_open(name, false); }

bool empty_file(int fd) { return page_empty(fd); }

// Two descriptors are one file when the page opened them by one name; the console is
// no file.
bool same_regular_file(int a, int b) { return page_same_file(a, b); }

// The page makes no pipes.
bool same_file_or_pipe(int a, int b) { return page_same_file(a, b); }

}  // namespace zetpa
