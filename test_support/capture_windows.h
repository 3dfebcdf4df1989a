#pragma once

// The Windows half of capture.h: a temporary file deleted on close, and the system's
// own converter for code page 932.

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <unistd.h>
#include <windows.h>

#include <stdexcept>
#include <string>

namespace zetpa::testing {

/// A descriptor of a new, empty file that vanishes when closed.
inline int anonymous_file() {
    char dir[MAX_PATH + 1], path[MAX_PATH + 1];
    if (!GetTempPathA(sizeof dir, dir) || !GetTempFileNameA(dir, "ztp", 0, path))
        throw std::runtime_error("GetTempFileName");
    int fd = ::_open(path, _O_RDWR | _O_BINARY | _O_TRUNC | _O_TEMPORARY, _S_IREAD | _S_IWRITE);
    if (fd < 0) throw std::runtime_error("_open");
    return fd;
}

/// The text converted through UTF-16 by Windows; fails on a character that code page
/// 932 lacks.
inline std::string utf8_to_cp932(const std::string& utf8) {
    if (utf8.empty()) return {};
    int size = static_cast<int>(utf8.size());
    int wide_size =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
    if (wide_size <= 0) throw std::runtime_error("not UTF-8: " + utf8);
    std::wstring wide(static_cast<std::size_t>(wide_size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), wide_size);
    BOOL lost = FALSE;
    int out_size = WideCharToMultiByte(932, 0, wide.data(), wide_size, nullptr, 0, nullptr, &lost);
    std::string out(static_cast<std::size_t>(out_size), '\0');
    WideCharToMultiByte(932, 0, wide.data(), wide_size, out.data(), out_size, nullptr, &lost);
    if (out_size <= 0 || lost) throw std::runtime_error("not in code page 932: " + utf8);
    return out;
}

}  // namespace zetpa::testing
