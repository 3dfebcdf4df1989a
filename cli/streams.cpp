#include "cli/streams.h"

#include <optional>

#include "platform/descriptors.h"

namespace zetpa {
namespace {

std::optional<text_stream> log_stream;
std::optional<text_stream> info_stream;

text_stream* open_into(std::optional<text_stream>& slot, const char* name) {
    int fd = open_for_writing(name);
    if (fd < 0) return nullptr;
    slot.emplace(fd, text_stream::buffering::blocks);
    return &*slot;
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
    return open_into(log_stream, name);
}

text_stream* open_info_file() {
    close_slot(info_stream);
    info_stream.reset();
    return open_into(info_stream, info_file_name);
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

}  // namespace zetpa
