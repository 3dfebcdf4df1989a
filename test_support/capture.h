#pragma once

// Helpers for tests: capture what a text_stream writes, and convert UTF-8 text to the
// bytes the program should write with the platform's own converter (the iconv program,
// or Windows' code page 932), independently of the program's table.

#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>

#include "platform/text_stream.h"

#ifdef _WIN32
#include "test_support/capture_windows.h"
#else
#include "test_support/capture_posix.h"
#endif

namespace zetpa::testing {

/// Everything in a file from its start; closes the descriptor.
inline std::string read_back(int fd) {
    std::string bytes;
    char buf[4096];
    ::lseek(fd, 0, SEEK_SET);
    for (int n; (n = static_cast<int>(::read(fd, buf, sizeof buf))) > 0;)
        bytes.append(buf, static_cast<std::size_t>(n));
    ::close(fd);
    return bytes;
}

/// Runs `body` with a block-buffered stream on an anonymous file; returns the bytes
/// that reached the file after a flush.
inline std::string capture(const std::function<void(text_stream&)>& body) {
    int fd = anonymous_file();
    {
        text_stream stream(fd, text_stream::buffering::blocks);
        body(stream);
        stream.flush();
    }
    return read_back(fd);
}

/// UTF-8 text as CP932 with CR LF line ends.
inline std::string expected_bytes(const std::string& utf8) {
    std::string crlf;
    for (char c : utf8) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    return utf8_to_cp932(crlf);
}

}  // namespace zetpa::testing
