#include "sim/run.h"

namespace zetpa {

void settle_jackpot(run_totals& t, std::uint32_t klass) {
    if (klass == 0) {
        ++t.kakuhen_entries;
        if (t.kakuhen_left == 0) ++t.chains;
        t.kakuhen_left = kakuhen_jackpots_granted;
        t.jackpot_threshold = kakuhen_threshold;
        t.jackpot_marker = jackpot_class::kakuhen;
        ++t.chain_length;
    } else if (t.kakuhen_left > 0) {
        --t.kakuhen_left;
        t.jackpot_marker = jackpot_class::plain_in_kakuhen;
        ++t.chain_length;
        if (t.kakuhen_left == 0) {
            t.jackpot_threshold = normal_threshold;
            t.chain_total += t.chain_length;
            auto length = static_cast<std::size_t>(t.chain_length);
            if (length >= t.chain_histogram.size()) t.chain_histogram.resize(length + 1);
            ++t.chain_histogram[length];
            if (t.chain_length > t.longest_chain) t.longest_chain = t.chain_length;
            t.chain_length = 0;
        }
    } else {
        t.jackpot_threshold = normal_threshold;
        t.jackpot_marker = jackpot_class::normal;
    }
}

}  // namespace zetpa
