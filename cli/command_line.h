#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "report/report_layout.h"
#include "sim/run.h"

namespace zetpa {

/// What the command line asks for, read from left to right.
struct command_line {
    run_limits limits;
    report_layout layout;
    std::int32_t seed = 0;                // only its low 16 bits seed the generator
    bool plain = false;                   // -p was read
    int info_file_openings = 0;           // each -T and -B opens ZETPA.INF again
    bool unknown_option = false;          // a letter outside the table stopped the reading
    std::optional<std::string> log_file;  // the first argument that is not an option
};

/// Reads the number after -n, -w or -s: blanks and tabs, an optional sign, digits in
/// 32-bit arithmetic that wraps; junk after the digits is ignored; no digits give 0.
std::int32_t read_number(const char* text);

/// Reads the arguments after the program's name. `clock_seed` is the default seed.
command_line read_command_line(std::span<const char* const> arguments, std::int32_t clock_seed);

}  // namespace zetpa
