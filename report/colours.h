#pragma once

namespace zetpa {

/// The colour slots from which every escape sequence the program prints is taken,
/// read at the moment of printing.
enum class colour_slot {
    reset,
    red,
    green,
    yellow,
    green_underlined,
    white,
    yellow_underlined,
    magenta,
    cyan,
    cyan_background,
};

/// The text a slot holds now.
const char* colour(colour_slot slot);

/// Plain mode: every slot becomes empty, so nothing writes an escape sequence.
void enter_plain_mode();

/// Back to the colour sequences (for tests).
void reset_colours();

}  // namespace zetpa
