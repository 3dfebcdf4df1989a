#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "platform/text_stream.h"

namespace zetpa {

/// The progress of a survey, as one line redrawn in place on a terminal: seeds done, the
/// rate and the time left. Off a terminal it shows nothing.
class progress_bar {
public:
    using clock = std::chrono::steady_clock;

    progress_bar(std::int32_t seeds, bool on_terminal)
        : seeds_(seeds), on_terminal_(on_terminal), start_(clock::now()) {}

    /// Redraws the line, at most about ten times a second.
    void show(text_stream& err, std::int32_t done);
    /// Removes the line, if it is drawn; the next `show` draws it again at once.
    void clear(text_stream& err);

private:
    std::int32_t seeds_;
    bool on_terminal_;
    bool drawn_ = false;
    clock::time_point start_;
    clock::time_point last_{};
};

/// The text of the progress line after `seconds` with `done` of `seeds` seeds done.
std::string progress_line(std::int32_t done, std::int32_t seeds, double seconds);

}  // namespace zetpa
