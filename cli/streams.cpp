#include "cli/streams.h"

#include <optional>

#include "platform/descriptors.h"

namespace zetpa {
namespace {

std::optional<text_stream> log_stream;
std::optional<text_stream> info_stream;
int info_fd = -1;

// A file that is one of the other outputs under another name: written from two places,
// each with its own position, each would write over the other. The pipe or FIFO of
// standard output too: the two would run together in it, each block where it came.
bool is_standard_output(int fd) { return same_file_or_pipe(fd, 1); }

bool is_another_output(int fd) {
    return same_regular_file(fd, info_fd) || is_standard_output(fd) || same_regular_file(fd, 2);
}

void close_slot(std::optional<text_stream>& slot) {
    if (slot) slot->close();
}

}  // namespace

text_stream& standard_output() {
    static text_stream stream(1, buffering_for(1));
    return stream;
}

text_stream& standard_error() {
    static text_stream stream(2, buffering_for(2));
    return stream;
}

text_stream* open_log_file(const char* name) {
    close_slot(log_stream);
    log_stream.reset();
    // Emptied only once it is known to be a file of its own.
    int fd = open_for_writing_unemptied(name);
    if (fd < 0) return nullptr;
    if (is_another_output(fd) || !empty_file(fd)) {
        close_descriptor(fd);
        return nullptr;
    }
    return &log_stream.emplace(fd, text_stream::buffering::blocks);
}

text_stream* open_info_file() {
    close_slot(info_stream);
    info_stream.reset();
    info_fd = -1;
    // Emptied only once it is known to be no standard output or error redirected to it,
    // which the report would write over or run into.
    int fd = open_for_writing_unemptied(info_file_name);
    if (fd < 0) return nullptr;
    if (is_standard_output(fd) || same_regular_file(fd, 2) || !empty_file(fd)) {
        close_descriptor(fd);
        return nullptr;
    }
    info_fd = fd;
    return &info_stream.emplace(info_fd, text_stream::buffering::blocks);
}

text_stream* log_file() { return log_stream ? &*log_stream : nullptr; }
text_stream* info_file() { return info_stream ? &*info_stream : nullptr; }

void close_outputs() {
    close_slot(log_stream);
    close_slot(info_stream);
    standard_output().close();
}

void end_process(int status) {
    end_process(status, {log_file(), info_file(), &standard_output()}, standard_error());
}

void end_if_interrupted() {
    if (interrupt_caught()) end_process(zetpa_status::success);
}

}  // namespace zetpa
