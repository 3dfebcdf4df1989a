#pragma once

// The POSIX half of capture.h: an anonymous file in memory, and the iconv program.

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <string>

namespace zetpa::testing {

/// A descriptor of a new, empty file that vanishes when closed.
inline int anonymous_file() {
    int fd = ::memfd_create("capture", 0);
    if (fd < 0) throw std::runtime_error("memfd_create");
    return fd;
}

/// The text converted by the iconv program.
inline std::string utf8_to_cp932(const std::string& utf8) {
    char path[] = "/tmp/zetpa-iconv-XXXXXX";
    int fd = ::mkstemp(path);
    if (fd < 0) throw std::runtime_error("mkstemp");
    if (::write(fd, utf8.data(), utf8.size()) != static_cast<ssize_t>(utf8.size()))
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
