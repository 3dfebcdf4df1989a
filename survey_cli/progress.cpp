#include "survey_cli/progress.h"

#include <algorithm>

#include "report/real_format.h"

namespace zetpa {

std::string progress_line(double share, double seconds, const char* counted) {
    share = std::clamp(share, 0.0, 1.0);
    // Rounded as every other real number of the survey is.
    std::string line = format_real(100 * share, 5, 1) + "% of " + counted;
    // The time left at the rate so far; none until there is a rate.
    if (share > 0 && seconds > 0)
        line += "  " + format_real(seconds * (1 - share) / share, 0, 1) + " s left";
    return line;
}

void progress_bar::show(text_stream& err, double share) {
    if (!on_terminal_) return;
    clock::time_point now = clock::now();
    if (drawn_ && now - last_ < std::chrono::milliseconds(95)) return;
    last_ = now;
    drawn_ = true;
    double seconds = std::chrono::duration<double>(now - start_).count();
    // Back to the line's start, the new text, and away with what the old one left beyond it.
    err.write("\r" + progress_line(share, seconds, counted_) + "\x1b[K");
}

void progress_bar::clear(text_stream& err) {
    if (drawn_) err.write("\r\x1b[K");
    drawn_ = false;
}

}  // namespace zetpa
