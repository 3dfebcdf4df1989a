#include "survey/progress.h"

#include <cstdio>

namespace zetpa {

std::string progress_line(std::int32_t done, std::int32_t seeds, double seconds) {
    double rate = seconds > 0 ? done / seconds : 0;
    char text[160];
    int n;
    if (done > 0 && rate > 0)
        n = std::snprintf(text, sizeof text, "%d/%d seeds  %5.1f%%  %.0f seeds/s  %.1f s left",
                          done, seeds, 100.0 * done / seeds, rate, (seeds - done) / rate);
    else
        n = std::snprintf(text, sizeof text, "%d/%d seeds", done, seeds);
    return std::string(text, static_cast<std::size_t>(n > 0 ? n : 0));
}

void progress_bar::show(text_stream& err, std::int32_t done) {
    if (!on_terminal_) return;
    clock::time_point now = clock::now();
    if (drawn_ && now - last_ < std::chrono::milliseconds(95)) return;
    last_ = now;
    drawn_ = true;
    double seconds = std::chrono::duration<double>(now - start_).count();
    // Back to the line's start, the new text, and away with what the old one left beyond it.
    err.write("\r" + progress_line(done, seeds_, seconds) + "\x1b[K");
}

void progress_bar::clear(text_stream& err) {
    if (drawn_) err.write("\r\x1b[K");
    drawn_ = false;
}

}  // namespace zetpa
