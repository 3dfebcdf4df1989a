#include "summary/histogram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace zetpa {
namespace {

// The columns a line takes: one per byte that does not continue a UTF-8 character.
std::size_t columns_of(const std::string& line) {
    std::size_t columns = 0;
    for (char c : line) columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return columns;
}

// The bins' lines, after the blank line, the title and the key (when it has one).
std::vector<std::string> bin_lines(const std::string& histogram) {
    std::istringstream lines(histogram);
    std::vector<std::string> bins;
    for (std::string line; std::getline(lines, line);)
        if (line.find(" |") != std::string::npos) bins.push_back(line);
    return bins;
}

histogram_request spread_values() {
    histogram_request h;
    h.title = "jackpots per run";
    for (std::int32_t s = 0; s < 100; ++s) h.values.push_back(400 + s * s % 37 * 7);
    return h;
}

TEST(Histogram, BinsAndBars) {
    EXPECT_EQ(bin_width(487, 487), 1);
    EXPECT_EQ(bin_width(0, 24), 1);
    EXPECT_EQ(bin_width(0, 25), 2);
    EXPECT_EQ(bin_width(344, 675), 20);
    EXPECT_EQ(bin_width(1249, 6201), 500);
    EXPECT_EQ(bin_width(0, 2000000), 100000);

    histogram_request plain = spread_values(), marked = spread_values();
    marked.ranked = 450;
    marked.ranked_seed = 65535;
    marked.chance = [](std::int64_t low, std::int64_t high) {
        return static_cast<double>(high - low + 1) / 300;
    };
    for (const histogram_request& h : {plain, marked}) {
        for (int width : {80, 132, 40}) {
            SCOPED_TRACE(width);
            std::string text = count_histogram(h, width);
            std::istringstream lines(text);
            std::string line;
            std::getline(lines, line);
            EXPECT_EQ(line, "");
            std::getline(lines, line);
            EXPECT_EQ(line, "jackpots per run: runs in each bin");
            // ASCII alone, which every console draws one column wide.
            EXPECT_EQ(std::count_if(text.begin(), text.end(), [](char c) { return c & 0x80; }), 0);
            std::int64_t total = 0;
            std::size_t longest = 0;
            for (const std::string& bin : bin_lines(text)) {
                std::size_t columns = columns_of(bin);
                // The last column stays free: a Windows console would wrap on it.
                EXPECT_LE(columns, static_cast<std::size_t>(width - 1)) << bin;
                longest = std::max(longest, columns);
                std::string count = bin.substr(0, bin.find(" <"));
                total += std::stoll(count.substr(count.rfind(' ')));
            }
            EXPECT_EQ(total, 100);
            EXPECT_EQ(longest, static_cast<std::size_t>(width - 1));
        }
    }
}

TEST(Histogram, BarsInHalvesOfAColumn) {
    // In 40 columns: a label of two, " |", a bar of up to 33 columns (30 beside a count of
    // four digits), a blank and the count, the last column left free. A bar is its count's
    // share of the tallest in halves of a column, rounded to nearest; a bin with any run
    // shows at least a half.
    auto whole = [](int n) { return std::string(static_cast<std::size_t>(n), '='); };
    auto pad = [](int n) { return std::string(static_cast<std::size_t>(n), ' '); };
    struct case_ {
        std::vector<std::pair<std::int64_t, std::size_t>> runs;  // a value, how many runs have it
        std::string lines;
    };
    const case_ cases[] = {
        {{{10, 7}, {11, 4}, {12, 1}, {14, 2}},
         "10 |" + whole(33) + " 7\n" +                     // 7 of 7: 66 halves
             "11 |" + whole(19) + pad(14) + " 4\n" +       // 37.7 halves, rounded up
             "12 |" + whole(4) + "-" + pad(28) + " 1\n" +  // 9.4 halves, rounded down
             "13 |" + pad(33) + " 0\n" +                   // an empty bin between
             "14 |" + whole(9) + "-" + pad(23) + " 2\n"},  // 18.9 halves, rounded up
        {{{10, 1000}, {11, 1}},
         "10 |" + whole(30) + " 1000\n" +          // 60 halves
             "11 |" + "-" + pad(29) + "    1\n"},  // 0.06 of a half: one all the same
    };
    for (const case_& c : cases) {
        histogram_request h;
        h.title = "jackpots per run";
        for (auto [jackpots, count] : c.runs) h.values.insert(h.values.end(), count, jackpots);
        EXPECT_EQ(count_histogram(h, 40), "\njackpots per run: runs in each bin\n" + c.lines);
    }
}

TEST(Histogram, MarksTheExpectedCountAndTheRankedBin) {
    // Values 0 to 9, one run each, in bins of one; a truly random machine gives half its
    // runs a 0 and spreads the rest evenly.
    histogram_request h;
    h.title = "longest chain per run";
    for (std::int64_t v = 0; v < 10; ++v) h.values.push_back(v);
    h.ranked = 3;
    h.ranked_seed = 61;
    h.chance = [](std::int64_t low, std::int64_t high) {
        double p = 0;
        for (std::int64_t v = low; v <= high; ++v) p += v == 0 ? 0.5 : 0.5 / 9;
        return p;
    };
    std::string text = count_histogram(h, 40);
    std::istringstream lines(text);
    std::string line;
    std::getline(lines, line);
    std::getline(lines, line);
    std::getline(lines, line);
    EXPECT_EQ(line, "(* a truly random machine's count, < seed 61's bin)");
    std::vector<std::string> bins = bin_lines(text);
    ASSERT_EQ(bins.size(), 10u);
    // The scale is the 5 runs expected at 0: 39 columns less "0 |", " 5" and " <" leave
    // 32 for the bar. One run is 6.4 columns (12.8 halves: 6 and a half); the mark of 5
    // runs is in the last column, that of 5/9 of a run in column 3 (from 0), over the bar.
    const std::string one_run = "======-";
    EXPECT_EQ(bins[0], "0 |" + one_run + std::string(24, ' ') + "* 1");
    EXPECT_EQ(bins[1], "1 |===*==-" + std::string(25, ' ') + " 1");
    EXPECT_EQ(bins[3], "3 |===*==-" + std::string(25, ' ') + " 1 <");
    for (std::size_t i = 0; i < bins.size(); ++i)
        EXPECT_EQ(bins[i].find(" <") != std::string::npos, i == 3) << bins[i];
    // A ranked value outside the runs' own gets bins of its own.
    h.ranked = 14;
    bins = bin_lines(count_histogram(h, 40));
    ASSERT_EQ(bins.size(), 15u);
    EXPECT_NE(bins[14].find(" 0 <"), std::string::npos) << bins[14];
}

}  // namespace
}  // namespace zetpa
