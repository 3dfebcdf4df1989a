/*
 * Builds one command_line value in a single pass over the arguments, so a repeated number keeps
 * its last value and the order of options matters. Only an argument's first two characters choose
 * the case; whatever follows goes to read_number or is ignored. Neither function reports an error:
 * a malformed number still yields a value, and an unknown letter sets a flag the caller has to
 * check.
 */
#include "cli/command_line.h"

namespace zetpa {

std::int32_t read_number(const char* text) {
    while (*text == ' ' || *text == '\t') ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    // Unsigned, because signed overflow would be undefined; 4294967297 wraps to 1 here.
    std::uint32_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
        value = value * 10 + static_cast<std::uint32_t>(*text - '0');
    if (negative) value = 0u - value;
    return static_cast<std::int32_t>(value);
}

command_line read_command_line(std::span<const char* const> arguments, std::int32_t clock_seed) {
    command_line cl;
    run_limits& limits = cl.limits;
    report_layout& layout = cl.layout;
    cl.seed = clock_seed;
    for (const char* argument : arguments) {
        // The first argument without a prefix ends the reading, so options after it have no
        // effect. An empty argument also counts as a file name.
        if (argument[0] != '-' && argument[0] != '/') {
            cl.log_file = argument;
            break;
        }
        // A lone '-' or '/' has no letter to step over; rest then stays on the terminating null
        // instead of running past it.
        const char* rest = argument[1] ? argument + 2 : argument + 1;
        switch (argument[1]) {
            case 'p': cl.plain = true; break;
            case 'n': limits.spin_limit = read_number(rest); break;
            case 'w':
                limits.jackpot_limit = read_number(rest);
                // Lifts the spin limit, the default included, so only an -n placed after -w sets
                // both limits.
                limits.spin_limit = -1;
                break;
            case 's': cl.seed = read_number(rest); break;
            case 'm': layout.show_count = true; break;
            case 'i': layout.show_average = true; break;
            case 't': layout.report = true; break;
            case 'T':
                ++cl.info_file_openings;
                layout.report = true;
                break;
            case 'b': layout.brief = layout.report = true; break;
            case 'B':
                layout.brief = layout.report = true;
                ++cl.info_file_openings;
                break;
            case 'l':
                layout.table = true;
                layout.brief = layout.show_count = layout.show_average = false;
                break;
            default: cl.unknown_option = true; return cl;
        }
    }
    return cl;
}

}  // namespace zetpa
