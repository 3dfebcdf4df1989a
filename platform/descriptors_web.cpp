#include <emscripten.h>

#include <array>
#include <cstring>

#include "platform/descriptors.h"
#include "platform/descriptors_web.h"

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

// The writes not yet handed to the page, all to one descriptor, in the order made. The
// page shows and keeps nothing before a slice's end (or the process's), and each call out
// of the module costs more than the bytes it carries: the brief layout's console prints a
// line of some forty bytes every thousand jackpots, 10500 calls in a run of 2^31-1 spins
// (about 10 ms of its 330 in Chromium). So the writes are gathered here and go out in one
// call when the descriptor changes, when the buffer is full, when a slice ends, and before
// a file is opened, emptied or closed and before the process ends: what the page holds at
// each of those points is what per-write calls would have given it, byte for byte.
std::array<char, 64 * 1024> pending;
std::size_t pending_size = 0;
int pending_fd = -1;

void gather(int fd, const char* data, std::size_t size) {
    if (fd != pending_fd || pending_size + size > pending.size()) {
        send_written();
        pending_fd = fd;
    }
    if (size > pending.size()) {
        page_write(fd, data, size);
        return;
    }
    std::memcpy(pending.data() + pending_size, data, size);
    pending_size += size;
}

// The run is made in slices: when a slice has lasted long enough, the output so far goes
// to the page and the module sleeps (asyncify unwinds the stack to the worker's event
// loop), so that a Stop from the page can arrive before the run goes on.
void end_slice_when_due() {
    double now = emscripten_get_now();
    if (slice_began < 0) slice_began = now;
    if (now - slice_began < slice_ms) return;
    send_written();
    page_end_slice();
    emscripten_sleep(0);
    slice_began = emscripten_get_now();
}

}  // namespace

void send_written() {
    if (pending_size == 0) return;
    page_write(pending_fd, pending.data(), pending_size);
    pending_size = 0;
}

write_outcome write_descriptor(int fd, const char* data, std::size_t size) {
    gather(fd, data, size);
    end_slice_when_due();
    return {write_outcome::kind::written, size};
}

bool wait_until_writable(int) { return true; }

bool close_descriptor(int fd) {
    send_written();
    page_close(fd);
    return true;
}

// The page's console shows each print at once, as a terminal does.
bool is_terminal(int fd) { return fd == 1 || fd == 2; }

int open_for_writing(const char* name) {
    send_written();  // the file may be open already, with writes of its own gathered
    return page_open(name, true);
}

int open_for_writing_unemptied(const char* name) {
    send_written();
    return page_open(name, false);
}

bool empty_file(int fd) {
    send_written();
    return page_empty(fd);
}

// Two descriptors are one file when the page opened them by one name; the console is
// no file.
bool same_regular_file(int a, int b) { return page_same_file(a, b); }

// The page makes no pipes.
bool same_file_or_pipe(int a, int b) { return page_same_file(a, b); }

}  // namespace zetpa
