#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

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

namespace format_detail {

template <typename T>
consteval format_arg::kind kind_of() {
    using U = std::remove_cvref_t<T>;
    if constexpr (std::integral<U>)
        return format_arg::kind::integer;
    else if constexpr (std::floating_point<U>)
        return format_arg::kind::real;
    else
        return format_arg::kind::text;
}

// Not constexpr: a format that does not fit its arguments calls it while the compiler
// checks the format, which stops the build with this name in the message.
void format_does_not_fit_its_arguments();

constexpr format_arg::kind conversion_kind(char c) {
    if (c == 'd') return format_arg::kind::integer;
    if (c == 'f') return format_arg::kind::real;
    if (c != 's') format_does_not_fit_its_arguments();  // no conversion of the program's
    return format_arg::kind::text;
}

}  // namespace format_detail

/// A format checked against the kinds of its arguments when the program is built: each
/// conversion must take the argument in its place (%d and %ld an integer, %W.Pf a real
/// number, %s a text), and there must be as many of them as arguments.
template <typename... Args>
struct format_string {
    template <typename S>
    requires std::convertible_to<const S&, std::string_view>
    consteval format_string(const S& s) : text(s) { check(); }
    std::string_view text;

private:
    constexpr void check() const {
        using format_detail::format_does_not_fit_its_arguments;
        constexpr std::size_t n = sizeof...(Args);
        constexpr std::array<format_arg::kind, n> kinds{format_detail::kind_of<Args>()...};
        const std::string_view f = text;
        std::size_t next = 0;
        for (std::size_t i = 0; i < f.size(); ++i) {
            if (f[i] != '%') continue;
            if (++i == f.size()) format_does_not_fit_its_arguments();  // a lone % at the end
            if (f[i] == '%') continue;
            if (f[i] == '0') ++i;
            while (i < f.size() && f[i] >= '0' && f[i] <= '9') ++i;
            bool precision = i < f.size() && f[i] == '.';
            if (precision)
                for (++i; i < f.size() && f[i] >= '0' && f[i] <= '9';) ++i;
            if (i < f.size() && f[i] == 'l') ++i;
            if (i == f.size() || next == n) format_does_not_fit_its_arguments();
            format_arg::kind wanted = format_detail::conversion_kind(f[i]);
            if (kinds[next++] != wanted) format_does_not_fit_its_arguments();
            if (precision != (wanted == format_arg::kind::real))
                format_does_not_fit_its_arguments();
        }
        if (next != n) format_does_not_fit_its_arguments();
    }
};

template <typename... Args>
std::string format(format_string<std::type_identity_t<Args>...> fmt, const Args&... args) {
    std::array<format_arg, sizeof...(Args)> list{format_arg(args)...};
    std::string out;
    format_into(out, fmt.text, list.data(), list.size());
    return out;
}

/// One formatted print: the whole text goes to the stream in one write.
template <typename... Args>
void print(text_stream& stream, format_string<std::type_identity_t<Args>...> fmt,
           const Args&... args) {
    stream.write(format<Args...>(fmt, args...));
}

}  // namespace zetpa
