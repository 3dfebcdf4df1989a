#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace zetpa {

/// How a line feed goes out: as CR LF, or as itself.
enum class line_ends { crlf, lf };

/// An output stream in text mode: every line feed goes out as CR LF (or as itself, for
/// line_ends::lf) and no other byte is changed. A terminal stream writes each print's text whole,
/// in one write, before the print returns; any other stream collects 512 bytes (counted before the
/// expansion) and writes each full block at once, the rest when flushed or closed.
class text_stream {
public:
    static constexpr std::size_t block_size = 512;

    enum class buffering { per_print, blocks };

    text_stream(int fd, buffering mode, line_ends ends = line_ends::crlf)
        : fd_(fd), mode_(mode), ends_(ends) {}
    text_stream(const text_stream&) = delete;
    text_stream& operator=(const text_stream&) = delete;

    /// One print's text.
    void write(std::string_view text);
    /// Writes out what the block holds.
    void flush();
    /// Flushes, then closes the descriptor.
    void close();

    /// True once a write or the close has failed; from then on nothing more is written.
    bool failed() const { return failed_; }
    /// True once a write found its pipe closed by the reader.
    bool broken_pipe() const { return broken_pipe_; }
    /// True when output was lost: a failure other than a pipe whose reader wanted no more.
    bool lost_output() const { return failed_ && !broken_pipe_; }

    /// Called when any stream finds its pipe closed (with SIGPIPE ignored, the write
    /// fails with EPIPE instead of ending the process); null for nothing.
    static void on_broken_pipe(void (*action)()) { broken_pipe_action_ = action; }

private:
    void emit(std::string_view text);
    void write_all(const char* data, std::size_t size);
    void fail(bool broken_pipe);

    int fd_;
    buffering mode_;
    line_ends ends_;
    bool failed_ = false;
    bool broken_pipe_ = false;
    static inline void (*broken_pipe_action_)() = nullptr;
    std::size_t used_ = 0;
    std::array<char, block_size> block_{};
};

/// Per-print buffering for a terminal, blocks for anything else.
text_stream::buffering buffering_for(int fd);

}  // namespace zetpa
