#include "report/text_stream.h"

#include <algorithm>
#include <cstring>

#include "report/descriptors.h"

namespace zetpa {

void text_stream::write(std::string_view text) {
    if (mode_ == buffering::per_print) {
        emit(text);
        return;
    }
    while (!text.empty()) {
        std::size_t take = std::min(text.size(), block_size - used_);
        std::memcpy(block_.data() + used_, text.data(), take);
        used_ += take;
        text.remove_prefix(take);
        if (used_ == block_size) flush();
    }
}

void text_stream::flush() {
    if (used_ == 0) return;
    emit(std::string_view(block_.data(), used_));
    used_ = 0;
}

void text_stream::close() {
    flush();
    if (fd_ >= 0 && !close_descriptor(fd_)) failed_ = true;
    fd_ = -1;
}

// Expands line feeds and writes the result with as few writes as the system allows:
// one, unless it cuts the write short.
void text_stream::emit(std::string_view text) {
    // A block or a print is at most a few hundred bytes; the stack buffer takes the
    // whole expansion of a block, and longer prints go out in pieces of it.
    std::array<char, 2 * block_size> out;
    std::size_t n = 0;
    for (char c : text) {
        if (n + 2 > out.size()) {
            write_all(out.data(), n);
            n = 0;
        }
        if (c == '\n') out[n++] = '\r';
        out[n++] = c;
    }
    write_all(out.data(), n);
}

void text_stream::write_all(const char* data, std::size_t size) {
    while (size > 0) {
        if (fd_ < 0) {
            failed_ = true;
            return;
        }
        write_outcome outcome = write_descriptor(fd_, data, size);
        if (outcome.what == write_outcome::kind::interrupted) continue;
        if (outcome.what != write_outcome::kind::written) {
            failed_ = true;
            if (outcome.what == write_outcome::kind::broken_pipe && !broken_pipe_) {
                broken_pipe_ = true;
                if (broken_pipe_action_) broken_pipe_action_();
            }
            return;
        }
        data += outcome.written;
        size -= outcome.written;
    }
}

text_stream::buffering buffering_for(int fd) {
    return is_terminal(fd) ? text_stream::buffering::per_print : text_stream::buffering::blocks;
}

}  // namespace zetpa
