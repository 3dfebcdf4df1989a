#pragma once

#include <string>

namespace zetpa {

/// Formats a non-negative double with `decimals` places, right-justified in at least
/// `width` columns, rounded in two steps: first to its 16 most significant decimal
/// digits, half up, then those digits cut after the requested places, half up again.
/// So an exact half always rounds up, and 2.675 (stored just below it) gives 2.68.
void append_real(std::string& out, double value, int width, int decimals);

std::string format_real(double value, int width, int decimals);

}  // namespace zetpa
