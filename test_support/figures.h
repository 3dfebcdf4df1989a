#pragma once

// The figures of the programs' reports as a test reads them back: the number after a
// label in zetpa's Shift-JIS text, the words after a label in zetpa-survey's UTF-8 text,
// and its wrapped paragraphs joined again.

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "test_support/capture.h"

namespace zetpa::testing {

/// The number after the first `label_utf8` in zetpa's output; -1 when the label is absent.
inline std::int64_t number_after(const std::string& report, const std::string& label_utf8) {
    std::string label = expected_bytes(label_utf8);
    auto at = report.find(label);
    if (at == std::string::npos) return -1;
    return std::stoll(report.substr(at + label.size()));
}

inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

/// The whitespace-separated words after `label` of the first line that begins with it.
inline std::vector<std::string> words_after(const std::string& text, const std::string& label) {
    for (const std::string& line : lines_of(text)) {
        if (line.rfind(label + " ", 0) != 0) continue;
        std::istringstream in(line.substr(label.size()));
        std::vector<std::string> words;
        for (std::string w; in >> w;) words.push_back(w);
        return words;
    }
    return {};
}

/// The text with its lines joined again, as one paragraph: each line feed, with the two
/// blanks that indent the line after it, becomes one blank.
inline std::string unwrapped(std::string text) {
    for (std::size_t at; (at = text.find('\n')) != std::string::npos;)
        text.replace(at, text.compare(at, 3, "\n  ") == 0 ? 3 : 1, " ");
    return text;
}

}  // namespace zetpa::testing
