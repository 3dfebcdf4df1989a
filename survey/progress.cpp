#include "survey/progress.h"

#include <algorithm>
#include <cstdio>

namespace zetpa {

std::string progress_line(double share, double seconds) {
    share = std::clamp(share, 0.0, 1.0);
    char text[160];
    int n;
    // The time left at the rate so far; none until there is a rate.
    if (share > 0 && seconds > 0)
        n = std::snprintf(text, sizeof text, "%5.1f%% of the draws walked  %.1f s left",
                          100 * share, seconds * (1 - share) / share);
    else
        n = std::snprintf(text, sizeof text, "%5.1f%% of the draws walked", 100 * share);
    return std::string(text, static_cast<std::size_t>(n > 0 ? n : 0));
}

void progress_bar::show(text_stream& err, double share) {
    if (!on_terminal_) return;
    clock::time_point now = clock::now();
    if (drawn_ && now - last_ < std::chrono::milliseconds(95)) return;
    last_ = now;
    drawn_ = true;
    double seconds = std::chrono::duration<double>(now - start_).count();
    // Back to the line's start, the new text, and away with what the old one left beyond it.
    err.write("\r" + progress_line(share, seconds) + "\x1b[K");
}

void progress_bar::clear(text_stream& err) {
    if (drawn_) err.write("\r\x1b[K");
    drawn_ = false;
}

}  // namespace zetpa
