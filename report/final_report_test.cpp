/*
 * Checks the bar and the average on their own, then whole reports built from hand-filled
 * run_totals, with no simulation behind them. The expected text is written as ordinary literals
 * and passed through testing::expected_bytes before it is compared with the captured output.
 */
#include "report/final_report.h"

#include <gtest/gtest.h>

#include "test_support/capture.h"

namespace zetpa {
namespace {

TEST(HistogramBar, MarksForFiveHundredsFiftiesAndUnits) {
    auto marks = [](int stars, int hollow, int units) {
        std::string s;
        for (int i = 0; i < stars; ++i) s += "★";
        for (int i = 0; i < hollow; ++i) s += "☆";
        return testing::expected_bytes(s) + std::string(static_cast<std::size_t>(units), '*');
    };
    EXPECT_EQ(histogram_bar(1578), marks(3, 1, 28));
    // 46 units remain after the 500, too few for a hollow star, so that middle part is missing.
    EXPECT_EQ(histogram_bar(546), marks(1, 0, 46));
    EXPECT_EQ(histogram_bar(289), marks(0, 5, 39));
    EXPECT_EQ(histogram_bar(500), marks(1, 0, 0));
    EXPECT_EQ(histogram_bar(50), marks(0, 1, 0));
    EXPECT_EQ(histogram_bar(49), marks(0, 0, 49));
    EXPECT_EQ(histogram_bar(0), "");
    // The bar has no upper limit: 40000 / 500 gives 80 stars.
    EXPECT_EQ(histogram_bar(40000), marks(80, 0, 0));
}

TEST(FinalReport, AverageDrySpellPassesThroughSinglePrecision) {
    run_totals t;
    // Chosen because the exact quotient lies just above 256.495 and the nearest float just below,
    // so a plain double would fail the comparison.
    t.spins = 128504;
    t.jackpots = 501;
    EXPECT_EQ(report_average(t), static_cast<double>(256.494995f));
    t.jackpots = 0;
    EXPECT_EQ(report_average(t), 0.0);
}

TEST(FinalReport, LongChainsAndLargeCellsPrintLikeAnyRow) {
    run_totals t;
    // Too large for 32 bits, so a narrowed count would show.
    t.spins = 3000000000;
    t.jackpots = 14000000;
    t.kakuhen_entries = 4666667;
    t.chains = 40001;
    // 120052 over 40001 chains is 3.0012, printed as 3.00.
    t.chain_total = 40000 * 3 + 52;
    t.longest_chain = 52;
    // Cells 0 to 52, as the length itself is the index.
    t.chain_histogram.assign(53, 0);
    // 40000 of 40001 chains is 99.9975%, which rounds to 100.00. Both this share and the
    // five-digit count outgrow their field widths, and the row must widen rather than be cut.
    t.chain_histogram[3] = 40000;
    t.chain_histogram[52] = 1;
    std::string out = testing::capture([&](text_stream& s) { print_final_report(s, t); });
    std::string expected =
        "\n総回転数：3000000000\n大当り回数：14000000\n平均はまり： 214.29\n"
        "確率変動突入数：4666667\n確率変動突入確率：0.3333\n"
        "確率変動からの平均連ちゃん数：3.00\n確率変動からの最大連ちゃん数：52\n"
        "確率変動からの連ちゃんシリーズ総数：40001\n[03]:40000(100.00%)|";
    for (int i = 0; i < 80; ++i) expected += "★";
    expected += "\n";
    // Lengths that did not occur still get a row, with an empty bar.
    for (int n = 4; n < 52; ++n)
        expected += (n < 10 ? "[0" : "[") + std::to_string(n) + "]:   0( 0.00%)|\n";
    // One chain in 40001 is 0.0025%, so the share reads 0.00 although the bar has a mark.
    expected += "[52]:   1( 0.00%)|*\n";
    EXPECT_EQ(out, testing::expected_bytes(expected));
}

TEST(FinalReport, HistogramRowsUpToAChainOfTheHistogramsLength) {
    // The longest chain is 50, the histogram's own length: its row is the last, in a cell
    // of its own. Each row in full: length, count, share of the chains, bar.
    run_totals t;
    t.spins = 1000000;
    t.jackpots = 5000;
    t.kakuhen_entries = 3013;
    t.chains = 3013;
    t.longest_chain = 50;
    t.chain_histogram.assign(51, 0);
    // The counts add up to 3013, the number of chains, so the shares are of the whole: 1578 / 3013
    // gives 52.37%. They also cover the edges of the bar: exactly 500, exactly 50, and 49.
    const std::pair<int, std::int64_t> counts[] = {{3, 1578}, {4, 546}, {5, 289}, {6, 500},
                                                   {7, 50},   {8, 49},  {50, 1}};
    for (auto [length, count] : counts) {
        t.chain_histogram[static_cast<std::size_t>(length)] = count;
        // Each chain adds its length, which keeps the total in step with the histogram.
        t.chain_total += length * count;
    }
    std::string out = testing::capture([&](text_stream& s) { print_final_report(s, t); });
    std::string rows = "[03]:1578(52.37%)|★★★☆" + std::string(28, '*') +
                       "\n"
                       "[04]: 546(18.12%)|★" +
                       std::string(46, '*') +
                       "\n"
                       "[05]: 289( 9.59%)|☆☆☆☆☆" +
                       std::string(39, '*') +
                       "\n"
                       "[06]: 500(16.59%)|★\n"
                       "[07]:  50( 1.66%)|☆\n"
                       "[08]:  49( 1.63%)|" +
                       std::string(49, '*') + "\n";
    for (int n = 9; n < 50; ++n)
        rows += (n < 10 ? "[0" : "[") + std::to_string(n) + "]:   0( 0.00%)|\n";
    rows += "[50]:   1( 0.03%)|*\n";
    std::string expected_rows = testing::expected_bytes(rows);
    // Stops the test on output that is too short, where the unsigned subtraction below would wrap
    // and substr would throw.
    ASSERT_GE(out.size(), expected_rows.size());
    // The rows end the report, so comparing the tail also shows that nothing follows the row for
    // 50.
    EXPECT_EQ(out.substr(out.size() - expected_rows.size()), expected_rows);
    // This line stands above the compared tail, so it is searched for separately.
    EXPECT_NE(out.find(testing::expected_bytes("確率変動からの最大連ちゃん数：50\n")),
              std::string::npos);
}

}  // namespace
}  // namespace zetpa
