/*
 * Books a finished chain into the totals, once settle_jackpot has brought kakuhen_left to 0.
 */
#include "sim/run_totals.h"

namespace zetpa {

void finish_chain(run_totals& t) {
    t.jackpot_threshold = normal_threshold;
    t.chain_total += t.chain_length;
    auto length = static_cast<std::size_t>(t.chain_length);
    // The length is the index: 50 needs 51 cells.
    if (length >= t.chain_histogram.size()) t.chain_histogram.resize(length + 1);
    ++t.chain_histogram[length];
    if (t.chain_length > t.longest_chain) t.longest_chain = t.chain_length;
    t.chain_length = 0;
}

}  // namespace zetpa
