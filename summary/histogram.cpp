#include "summary/histogram.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace zetpa {
namespace {

// ASCII alone: every console draws it one column wide, in any code page and with any
// font. The box and block characters are of ambiguous width, and a console with an East
// Asian font or code page draws them two columns wide, which breaks every line.
constexpr char expected_mark = '*';
constexpr const char* ranked_mark = " <";
constexpr char whole_column = '=';
constexpr char half_column = '-';

std::string bin_label(std::int64_t from, std::int64_t bin) {
    char text[48];
    if (bin == 1)
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>(from));
    else
        std::snprintf(text, sizeof text, "%lld-%lld", static_cast<long long>(from),
                      static_cast<long long>(from + bin - 1));
    return text;
}

// The bar's cells, one for each column: whole columns, then half of one, rounded to
// nearest in halves against `scale`; a count above 0 shows at least a half.
std::string bar_cells(std::int64_t count, std::int64_t scale, int columns) {
    std::int64_t halves = (count * columns * 2 + scale / 2) / scale;
    if (count > 0) halves = std::max<std::int64_t>(halves, 1);
    std::string cells(static_cast<std::size_t>(columns), ' ');
    std::size_t whole = static_cast<std::size_t>(halves / 2);
    std::fill_n(cells.begin(), whole, whole_column);
    if (halves % 2 != 0) cells[whole] = half_column;
    return cells;
}

}  // namespace

std::int64_t bin_width(std::int64_t low, std::int64_t high) {
    constexpr std::int64_t most_bins = 25;
    for (std::int64_t scale = 1;; scale *= 10)
        for (std::int64_t m : {1, 2, 5})
            if (high / (m * scale) - low / (m * scale) < most_bins) return m * scale;
}

std::string count_histogram(const histogram_request& h, int width) {
    if (h.values.empty()) return {};
    auto [low_at, high_at] = std::minmax_element(h.values.begin(), h.values.end());
    std::int64_t low = *low_at, high = *high_at;
    // A ranked seed from outside the survey's seeds may lie outside their values.
    if (h.ranked) low = std::min(low, *h.ranked), high = std::max(high, *h.ranked);
    std::int64_t bin = bin_width(low, high);
    std::int64_t first = low / bin, bins = high / bin - first + 1;
    std::vector<std::int64_t> counts(static_cast<std::size_t>(bins));
    for (std::int64_t v : h.values) ++counts[static_cast<std::size_t>(v / bin - first)];

    std::vector<double> expected;
    if (h.chance)
        for (std::int64_t i = 0; i < bins; ++i)
            expected.push_back(static_cast<double>(h.values.size()) *
                               h.chance((first + i) * bin, (first + i) * bin + bin - 1));
    // The bars' scale: the tallest bar, or the largest expected count if that is more.
    std::int64_t scale = std::max<std::int64_t>(1, *std::max_element(counts.begin(), counts.end()));
    for (double e : expected) scale = std::max(scale, static_cast<std::int64_t>(std::ceil(e)));

    std::size_t label_w = 0;
    for (std::int64_t i = 0; i < bins; ++i)
        label_w = std::max(label_w, bin_label((first + i) * bin, bin).size());
    std::size_t count_w = std::to_string(scale).size();
    std::size_t mark_w = h.ranked ? 2 : 0;
    // Label, " |", the bar, a blank, the count and the ranked seed's mark, in one column
    // less than the width: a Windows console moves to the next line as soon as its last
    // column is written, and the line feed after it would then leave a blank line.
    int bar_columns = std::max(10, width - 1 - static_cast<int>(label_w + 3 + count_w + mark_w));

    std::string out = "\n" + h.title + ": " + h.bins_words + "\n";
    std::string key;
    if (h.chance) key += std::string(1, expected_mark) + " " + h.expected_words;
    if (h.ranked)
        key += (key.empty() ? "" : h.key_separator) + std::string(ranked_mark + 1) + " " +
               (h.ranked_words.empty() ? "seed " + std::to_string(h.ranked_seed) + "'s bin"
                                       : h.ranked_words);
    if (!key.empty()) out += "(" + key + ")\n";
    for (std::int64_t i = 0; i < bins; ++i) {
        auto at = static_cast<std::size_t>(i);
        std::string cells = bar_cells(counts[at], scale, bar_columns);
        if (!expected.empty()) {
            auto column =
                static_cast<std::size_t>(expected[at] * bar_columns / static_cast<double>(scale));
            cells[std::min(column, cells.size() - 1)] = expected_mark;
        }
        std::string line = std::string(label_w - bin_label((first + i) * bin, bin).size(), ' ') +
                           bin_label((first + i) * bin, bin) + " |" + cells;
        std::string count = std::to_string(counts[at]);
        line += " " + std::string(count_w - count.size(), ' ') + count;
        if (h.ranked && *h.ranked / bin - first == i) line += ranked_mark;
        out += line + "\n";
    }
    return out;
}

}  // namespace zetpa
