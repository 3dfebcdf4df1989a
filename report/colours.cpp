/*
 * Colours are looked up in one table shared by the whole process, which plain mode overwrites and
 * a reset restores, so a switch affects later lookups only.
 */
#include "report/colours.h"

#include <array>
#include <cstddef>

namespace zetpa {
namespace {

// In the order of colour_slot, whose values are the indices.
constexpr std::array<const char*, 10> sequences = {
    "\x1b[0m",  "\x1b[31m",   "\x1b[32m", "\x1b[33m", "\x1b[32;4m",
    "\x1b[37m", "\x1b[33;4m", "\x1b[35m", "\x1b[36m", "\x1b[46m",
};

std::array<const char*, 10> slots = sequences;

}  // namespace

const char* colour(colour_slot slot) { return slots[static_cast<std::size_t>(slot)]; }

void enter_plain_mode() { slots.fill(""); }

void reset_colours() { slots = sequences; }

}  // namespace zetpa
