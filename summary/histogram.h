#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zetpa {

/// The chance that a truly random machine's run gives a value from `low` to `high`.
using bin_chance = std::function<double(std::int64_t low, std::int64_t high)>;

/// A histogram of a whole-number figure over the runs.
struct histogram_request {
    std::string title;                            // what is counted, such as "jackpots per run"
    std::string bins_words = "runs in each bin";  // what the bars count, after the title
    std::string expected_words = "a truly random machine's count";  // the expected mark's key
    std::string ranked_words;            // the ranked mark's key; empty: "seed N's bin"
    std::string key_separator = ", ";    // between the two keys
    std::vector<std::int64_t> values;    // one for each run
    std::optional<std::int64_t> ranked;  // the ranked seed's value: its bin is marked
    std::int32_t ranked_seed = 0;
    bin_chance chance;  // empty: no expected counts
};

/// The width of the histogram's bins for values from `low` to `high`: 1, 2 or 5 times a
/// power of ten, the narrowest that needs no more than 25 bins.
std::int64_t bin_width(std::int64_t low, std::int64_t high);

/// The histogram, after a blank line: a title, a key to its marks where it has any, and
/// a line per bin with its bar and its count, each at most `width` - 1 columns (at least
/// 10 for the bar), its bars and marks in ASCII. With a chance, a mark in each bar's line shows the
/// count that a truly random machine's runs, as many as these, give on average.
std::string count_histogram(const histogram_request& h, int width);

}  // namespace zetpa
