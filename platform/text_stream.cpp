#include "platform/text_stream.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/descriptors.h"

namespace zetpa {

void text_stream::write(std::string_view text) {
    if (failed_) return;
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

// Writes a print or a block with one write, unless the system cuts it short: a console
// shows each write as it comes, and one that cut a print would split a character of
// several bytes (UTF-8 or Shift-JIS) or a colour sequence in two, which a console that
// converts each write apart then shows as two wrong characters.
void text_stream::emit(std::string_view text) {
    if (ends_ == line_ends::lf) {
        write_all(text.data(), text.size());
        return;
    }
    // Every block and most prints fit the stack buffer with their line feeds expanded; a
    // longer print has its expansion on the heap.
    std::array<char, 2 * block_size> small;
    std::string large;
    char* out = small.data();
    if (2 * text.size() > small.size()) {
        large.resize(2 * text.size());
        out = large.data();
    }
    std::size_t n = 0;
    for (char c : text) {
        if (c == '\n') out[n++] = '\r';
        out[n++] = c;
    }
    write_all(out, n);
}

// After the first failure nothing more is written, so that what the file or pipe holds
// stays an exact prefix of what was printed, with no hole where the failed part was.
void text_stream::write_all(const char* data, std::size_t size) {
    while (size > 0 && !failed_) {
        if (fd_ < 0) {
            failed_ = true;
            return;
        }
        write_outcome outcome = write_descriptor(fd_, data, size);
        switch (outcome.what) {
            case write_outcome::kind::written:
                data += outcome.written;
                size -= outcome.written;
                break;
            case write_outcome::kind::interrupted: break;
            case write_outcome::kind::full:
                // A non-blocking descriptor that is full is no failure: wait until it takes data.
                if (!wait_until_writable(fd_)) failed_ = true;
                break;
            case write_outcome::kind::broken_pipe: fail(true); break;
            case write_outcome::kind::failed: fail(false); break;
        }
    }
}

void text_stream::fail(bool broken_pipe) {
    failed_ = true;
    used_ = 0;
    if (broken_pipe) {
        broken_pipe_ = true;
        if (broken_pipe_action_) broken_pipe_action_();
    }
}

text_stream::buffering buffering_for(int fd) {
    return is_terminal(fd) ? text_stream::buffering::per_print : text_stream::buffering::blocks;
}

}  // namespace zetpa
