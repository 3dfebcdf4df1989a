// libFuzzer target over the readers of outside input and the printer of real numbers:
// zetpa's command-line reader (with the number reader), the printer, and zetpa-survey's
// option reader with the replay command it derives. The first byte picks which.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "cli/command_line.h"
#include "report/real_format.h"
#include "survey_cli/survey_options.h"

namespace {

// The input as arguments, NUL-separated as the system hands them over.
std::vector<std::string> words_of(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> words;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\0', start)) != std::string::npos; start = end + 1)
        words.push_back(text.substr(start, end - start));
    words.push_back(text.substr(start));
    return words;
}

std::vector<const char*> pointers_to(const std::vector<std::string>& words) {
    std::vector<const char*> args;
    for (const std::string& w : words) args.push_back(w.c_str());
    return args;
}

void fuzz_command_line(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> words = words_of(data, size);
    for (const std::string& w : words) (void)zetpa::read_number(w.c_str());
    zetpa::command_line cl = zetpa::read_command_line(pointers_to(words), 12345);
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

// What ends a run, with every limit that is never met written alike.
std::pair<std::int32_t, std::int32_t> effective(const zetpa::run_limits& limits) {
    return {std::max(limits.spin_limit, 0), std::max(limits.jackpot_limit, -1)};
}

bool in_range(std::int64_t value, std::int64_t lowest, std::int64_t highest) {
    return value >= lowest && value <= highest;
}

void fuzz_survey_options(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> words = words_of(data, size);
    zetpa::survey_command_line cl = zetpa::read_survey_options(pointers_to(words));
    if (!cl.error.empty()) {
        // One line of text that cannot drive a terminal, whatever the arguments held.
        for (char c : cl.error)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) std::abort();
        return;
    }
    const zetpa::survey_options& o = cl.options;
    if (!in_range(o.first_seed, 0, o.last_seed) || !in_range(o.last_seed, 0, zetpa::highest_seed))
        std::abort();
    if (o.threads < 0 || (o.csv && o.csv->empty())) std::abort();
    if (o.rank_seed && !in_range(*o.rank_seed, 0, zetpa::highest_seed)) std::abort();
    for (std::int64_t d : o.find)
        if (d < 1) std::abort();
    auto [spins, jackpots] = effective(o.limits);
    if (spins == 0 && jackpots < 0) std::abort();  // a run that nothing would end
    if (jackpots == 0) std::abort();

    // The replay command, read by zetpa, makes the same run of the first seed.
    std::string command = zetpa::replay_command(o.limits, o.first_seed);
    std::vector<std::string> replay;
    for (std::size_t start = 0, end = 0; end != std::string::npos; start = end + 1) {
        end = command.find(' ', start);
        replay.push_back(command.substr(start, end - start));
    }
    if (replay.front() != "zetpa") std::abort();
    replay.erase(replay.begin());
    zetpa::command_line zetpa_cl = zetpa::read_command_line(pointers_to(replay), 12345);
    if (zetpa_cl.seed != o.first_seed || effective(zetpa_cl.limits) != effective(o.limits) ||
        zetpa_cl.log_file || zetpa_cl.unknown_option)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    switch (data[0] % 3) {
        case 0: fuzz_command_line(data + 1, size - 1); break;
        case 1: fuzz_real(data + 1, size - 1); break;
        default: fuzz_survey_options(data + 1, size - 1); break;
    }
    return 0;
}
