#include "survey_cli/progress.h"

#include <algorithm>

#include "report/real_format.h"

namespace zetpa {

std::string progress_line(double share, double seconds, progress_of counted, language lang) {
    share = std::clamp(share, 0.0, 1.0);
    const bool japanese = lang == language::japanese;
    // Rounded as every other real number of the survey is.
    const std::string done = format_real(100 * share, 5, 1) + "%";
    std::string line;
    if (japanese)
        line = done +
               (counted == progress_of::draws_walked ? " の道筋を歩きました" : " の晩を打ちました");
    else
        line = done + (counted == progress_of::draws_walked ? " of the draws walked"
                                                            : " of the runs made");
    // The time left at the rate so far; none until there is a rate.
    if (share > 0 && seconds > 0) {
        const std::string left = format_real(seconds * (1 - share) / share, 0, 1);
        line += japanese ? "  残り " + left + " 秒" : "  " + left + " s left";
    }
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
    err.write("\r" + progress_line(share, seconds, counted_, lang_) + "\x1b[K");
}

void progress_bar::clear(text_stream& err) {
    if (drawn_) err.write("\r\x1b[K");
    drawn_ = false;
}

}  // namespace zetpa
