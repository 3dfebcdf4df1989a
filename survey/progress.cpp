#include "survey/progress.h"

#include "report/real_format.h"

namespace zetpa {

std::string progress_line(std::int32_t done, std::int32_t seeds, double seconds) {
    std::string line = std::to_string(done) + "/" + std::to_string(seeds) + " seeds";
    double rate = seconds > 0 ? done / seconds : 0;
    // Rounded as every other real number of the survey is.
    if (done > 0 && rate > 0)
        line += "  " + format_real(100.0 * done / seeds, 5, 1) + "%  " + format_real(rate, 0, 0) +
                " seeds/s  " + format_real((seeds - done) / rate, 0, 1) + " s left";
    return line;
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
