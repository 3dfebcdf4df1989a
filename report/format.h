#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/text_stream.h"

namespace zetpa {

/// One argument of a formatted print: an integer, a real number or a text.
struct format_arg {
    enum class kind { integer, real, text } type;
    std::int64_t integer = 0;
    double real = 0;
    std::string_view text;

    format_arg(std::integral auto v) : type(kind::integer), integer(static_cast<std::int64_t>(v)) {}
    format_arg(double v) : type(kind::real), real(v) {}
    format_arg(const char* v) : type(kind::text), text(v) {}
    format_arg(std::string_view v) : type(kind::text), text(v) {}
};

/// A printf-like formatter for the program's own formats: %s, %d and %ld with an
/// optional width and "0" flag, %W.Pf through the program's rounding of real numbers,
/// and %%. Integers print in decimal, right-justified; widths are minimums.
void format_into(std::string& out, std::string_view format, const format_arg* args,
                 std::size_t count);

template <typename... Args>
std::string format(std::string_view fmt, const Args&... args) {
    std::array<format_arg, sizeof...(Args)> list{format_arg(args)...};
    std::string out;
    format_into(out, fmt, list.data(), list.size());
    return out;
}

/// One formatted print: the whole text goes to the stream in one write.
template <typename... Args>
void print(text_stream& stream, std::string_view fmt, const Args&... args) {
    stream.write(format(fmt, args...));
}

}  // namespace zetpa
