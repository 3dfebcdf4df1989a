#pragma once

// Helpers for tests: capture what a text_stream writes, and convert UTF-8 text to the
// bytes the program should write using iconv, independently of the program's table.

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>

#include "report/text_stream.h"

namespace zetpa::testing {

/// Everything in a file from its start; closes the descriptor.
inline std::string read_back(int fd) {
    std::string bytes;
    char buf[4096];
    ::lseek(fd, 0, SEEK_SET);
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;)
        bytes.append(buf, static_cast<std::size_t>(n));
    ::close(fd);
    return bytes;
}

/// Runs `body` with a block-buffered stream on an anonymous file; returns the bytes
/// that reached the file after a flush.
inline std::string capture(const std::function<void(text_stream&)>& body) {
    int fd = ::memfd_create("capture", 0);
    if (fd < 0) throw std::runtime_error("memfd_create");
    {
        text_stream stream(fd, text_stream::buffering::blocks);
        body(stream);
        stream.flush();
    }
    return read_back(fd);
}

/// UTF-8 text as CP932 with CR LF line ends, converted by the iconv program.
inline std::string expected_bytes(const std::string& utf8) {
    char path[] = "/tmp/zetpa-iconv-XXXXXX";
    int fd = ::mkstemp(path);
    if (fd < 0) throw std::runtime_error("mkstemp");
    std::string crlf;
    for (char c : utf8) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    if (::write(fd, crlf.data(), crlf.size()) != static_cast<ssize_t>(crlf.size()))
        throw std::runtime_error("write");
    ::close(fd);
    std::string command = std::string("iconv -f UTF-8 -t CP932 ") + path;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) throw std::runtime_error("popen iconv");
    std::string out;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, n);
    int status = ::pclose(pipe);
    ::unlink(path);
    if (status != 0) throw std::runtime_error("iconv failed on: " + utf8);
    return out;
}

}  // namespace zetpa::testing
