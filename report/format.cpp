/*
 * Walks a printf-like format once, copying plain bytes and %% through and giving each other
 * conversion the next argument in order. Integers and texts are appended first and then padded on
 * the left by pad_to, while real numbers leave rounding and padding to append_real. The asserts
 * repeat what format_string checks at build time, so a direct caller must bring arguments that
 * match.
 */
#include "report/format.h"

#include <cassert>
#include <charconv>

#include "report/real_format.h"

namespace zetpa {
namespace {

// Inserts the fill at `start`, so output before it stays put: "42" at width 5 gets three fills in
// front.
void pad_to(std::string& out, std::size_t start, int width, char fill) {
    auto written = out.size() - start;
    if (width > 0 && written < static_cast<std::size_t>(width))
        out.insert(start, static_cast<std::size_t>(width) - written, fill);
}

}  // namespace

void format_into(std::string& out, std::string_view format, const format_arg* args,
                 std::size_t count) {
    std::size_t next = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        // No Shift-JIS trail byte is below 0x40, so '%' cannot be half of a two-byte character.
        if (c != '%') {
            out += c;
            continue;
        }
        ++i;
        assert(i < format.size());
        if (format[i] == '%') {
            out += '%';
            continue;
        }
        char fill = ' ';
        if (format[i] == '0') {
            fill = '0';
            ++i;
        }
        int width = 0;
        while (format[i] >= '0' && format[i] <= '9') width = width * 10 + (format[i++] - '0');
        // -1 means no dot was given, which %f turns into 6; a bare dot leaves 0.
        int precision = -1;
        if (format[i] == '.') {
            precision = 0;
            ++i;
            while (format[i] >= '0' && format[i] <= '9')
                precision = precision * 10 + (format[i++] - '0');
        }
        if (format[i] == 'l') ++i;
        assert(next < count);
        const format_arg& arg = args[next++];
        std::size_t start = out.size();
        switch (format[i]) {
            case 'd': {
                assert(arg.type == format_arg::kind::integer);
                char digits[24];
                // A 64-bit value takes at most 20 characters with its sign, so the buffer
                // suffices.
                auto result = std::to_chars(digits, digits + sizeof digits, arg.integer);
                // Zeros go between the sign and the digits; no value here is negative.
                out.append(digits, result.ptr);
                pad_to(out, start, width, fill);
                break;
            }
            case 's':
                assert(arg.type == format_arg::kind::text);
                out += arg.text;
                pad_to(out, start, width, ' ');
                break;
            case 'f':
                assert(arg.type == format_arg::kind::real);
                append_real(out, arg.real, width, precision < 0 ? 6 : precision);
                break;
            default: assert(!"conversion outside the program's formats");
        }
    }
    assert(next == count);
    (void)count;
}

}  // namespace zetpa
