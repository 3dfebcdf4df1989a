#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "platform/text_stream.h"
#include "summary/language.h"

namespace zetpa {

/// What a survey's progress counts: the draws of the path walked (and the seeds' starts
/// after it), or the runs made whole.
enum class progress_of { draws_walked, runs_made };

/// The progress of a survey, as one line redrawn in place on a terminal: the share of the
/// work done, and the time left. Off a terminal it shows nothing.
class progress_bar {
public:
    using clock = std::chrono::steady_clock;

    progress_bar(bool on_terminal, progress_of counted, language lang)
        : on_terminal_(on_terminal), counted_(counted), lang_(lang), start_(clock::now()) {}

    /// Redraws the line with `share` (0 to 1) done, at most about ten times a second.
    void show(text_stream& err, double share);
    /// Removes the line, if it is drawn; the next `show` draws it again at once.
    void clear(text_stream& err);

private:
    bool on_terminal_;
    progress_of counted_;
    language lang_;
    bool drawn_ = false;
    clock::time_point start_;
    clock::time_point last_{};
};

/// The text of the progress line after `seconds` with `share` (0 to 1) of what is
/// `counted` done, in the survey's language.
std::string progress_line(double share, double seconds,
                          progress_of counted = progress_of::draws_walked,
                          language lang = language::english);

}  // namespace zetpa
