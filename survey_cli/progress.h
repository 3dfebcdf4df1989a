#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "platform/text_stream.h"

namespace zetpa {

/// What a survey's progress counts: the draws of the path walked (and the seeds' starts
/// after it), or the runs made whole.
inline constexpr const char* draws_walked = "the draws walked";
inline constexpr const char* runs_made = "the runs made";

/// The progress of a survey, as one line redrawn in place on a terminal: the share of the
/// work done, and the time left. Off a terminal it shows nothing.
class progress_bar {
public:
    using clock = std::chrono::steady_clock;

    /// `counted` is draws_walked or runs_made.
    progress_bar(bool on_terminal, const char* counted)
        : on_terminal_(on_terminal), counted_(counted), start_(clock::now()) {}

    /// Redraws the line with `share` (0 to 1) done, at most about ten times a second.
    void show(text_stream& err, double share);
    /// Removes the line, if it is drawn; the next `show` draws it again at once.
    void clear(text_stream& err);

private:
    bool on_terminal_;
    const char* counted_;
    bool drawn_ = false;
    clock::time_point start_;
    clock::time_point last_{};
};

/// The text of the progress line after `seconds` with `share` (0 to 1) of what is
/// `counted` done.
std::string progress_line(double share, double seconds, const char* counted = draws_walked);

}  // namespace zetpa
