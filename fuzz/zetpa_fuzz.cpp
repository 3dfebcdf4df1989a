// libFuzzer target over the two readers of outside input: the command-line reader (with
// the number reader) and the printer of real numbers. The first byte picks which.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "report/real_format.h"

namespace {

void fuzz_command_line(const std::uint8_t* data, std::size_t size) {
    // Arguments are NUL-separated, as the system hands them over.
    std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> words;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\0', start)) != std::string::npos; start = end + 1)
        words.push_back(text.substr(start, end - start));
    words.push_back(text.substr(start));
    std::vector<const char*> args;
    for (const std::string& w : words) {
        args.push_back(w.c_str());
        (void)zetpa::read_number(w.c_str());
    }
    zetpa::command_line cl = zetpa::read_command_line(args, 12345);
    if (cl.log_file && cl.unknown_option) std::abort();  // a bad letter ends the reading
}

void fuzz_real(const std::uint8_t* data, std::size_t size) {
    if (size < 10) return;
    double value;
    std::memcpy(&value, data, sizeof value);
    int width = data[8] % 40;
    int decimals = data[9] % 8;
    // The program prints only finite values that are not negative.
    if (!std::isfinite(value)) return;
    value = std::fabs(value);
    std::string out = zetpa::format_real(value, width, decimals);
    if (out.size() < static_cast<std::size_t>(width)) std::abort();
    std::size_t first = out.find_first_not_of(' ');
    std::string number = out.substr(first);
    std::size_t point = number.find('.');
    if (decimals > 0 && (point == std::string::npos ||
                         number.size() - point - 1 != static_cast<std::size_t>(decimals)))
        std::abort();
    if (number.find_first_not_of("0123456789.") != std::string::npos) std::abort();
    // Off by at most half a unit of the last place shown, plus the 16-digit first step.
    // Read back in long double: 16 digits of the largest doubles overflow a double.
    long double back = std::strtold(number.c_str(), nullptr);
    long double exact = value;
    long double tolerance = 0.5L * std::pow(10.0L, -decimals) + exact * 1e-15L;
    if (std::fabs(back - exact) > tolerance * (1 + 1e-12L)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    if (data[0] & 1)
        fuzz_real(data + 1, size - 1);
    else
        fuzz_command_line(data + 1, size - 1);
    return 0;
}
