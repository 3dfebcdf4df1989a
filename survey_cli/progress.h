#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "platform/text_stream.h"

namespace zetpa {

/// The progress of a survey, as one line redrawn in place on a terminal: the share of the
/// draws to walk that have been walked, and the time left. Off a terminal it shows
/// nothing.
class progress_bar {
public:
    using clock = std::chrono::steady_clock;

    explicit progress_bar(bool on_terminal) : on_terminal_(on_terminal), start_(clock::now()) {}

    /// Redraws the line with `share` (0 to 1) done, at most about ten times a second.
    void show(text_stream& err, double share);
    /// Removes the line, if it is drawn; the next `show` draws it again at once.
    void clear(text_stream& err);

private:
    bool on_terminal_;
    bool drawn_ = false;
    clock::time_point start_;
    clock::time_point last_{};
};

/// The text of the progress line after `seconds` with `share` (0 to 1) of the draws walked.
std::string progress_line(double share, double seconds);

}  // namespace zetpa
