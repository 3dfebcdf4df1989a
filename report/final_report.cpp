/*
 * Computes the closing statistics from the finished totals and prints them line by line, changing
 * nothing in the totals.
 */
#include "report/final_report.h"

#include "report/format.h"
#include "report/sjis.h"

namespace zetpa {

namespace {

double quotient(std::int64_t dividend, std::int64_t divisor) {
    // A run without jackpots or chains prints 0 here, not nan or inf.
    if (divisor <= 0) return 0;
    return static_cast<double>(dividend) / static_cast<double>(divisor);
}

}  // namespace

double report_average(const run_totals& t) {
    // The narrowing can change the printed digits: 128504 / 501 is 256.49501, printed as 256.50,
    // but as a float it is 256.494995, printed as 256.49.
    return static_cast<double>(static_cast<float>(quotient(t.spins, t.jackpots)));
}

std::string histogram_bar(std::int64_t count) {
    std::string bar;
    // For 1578: three full 500s, then 78 / 50 gives one hollow star, and 1578 % 50 leaves 28
    // asterisks.
    for (std::int64_t i = count / 500; i > 0; --i) bar += "★"_sj;
    for (std::int64_t i = count % 500 / 50; i > 0; --i) bar += "☆"_sj;
    bar.append(static_cast<std::size_t>(count % 50), '*');
    return bar;
}

void print_final_report(text_stream& out, const run_totals& t) {
    print(out, "\n");
    print(out, "総回転数：%ld\n"_sj, t.spins);
    print(out, "大当り回数：%ld\n"_sj, t.jackpots);
    print(out, "平均はまり：%7.2f\n"_sj, report_average(t));
    print(out, "確率変動突入数：%ld\n"_sj, t.kakuhen_entries);
    print(out, "確率変動突入確率：%6.4f\n"_sj, quotient(t.kakuhen_entries, t.jackpots));
    print(out, "確率変動からの平均連ちゃん数：%4.2f\n"_sj, quotient(t.chain_total, t.chains));
    print(out, "確率変動からの最大連ちゃん数：%d\n"_sj, t.longest_chain);
    print(out, "確率変動からの連ちゃんシリーズ総数：%ld\n"_sj, t.chains);
    // Rows start at length 3, so a shorter longest chain prints none. The histogram is indexed by
    // length and must hold longest_chain + 1 cells.
    for (std::int64_t length = 3; length <= t.longest_chain; ++length) {
        std::int64_t count = t.chain_histogram[static_cast<std::size_t>(length)];
        double share =
            t.chains <= 0 ? 0 : static_cast<double>(count) * 100.0 / static_cast<double>(t.chains);
        print(out, "[%02d]:%4d(%5.2f%%)|%s\n", length, count, share, histogram_bar(count));
    }
}

}  // namespace zetpa
