#include "summary/csv.h"

namespace zetpa {

std::string csv_header() {
    return "seed,spins,jackpots,kakuhen_entries,chains,chain_total,longest_chain,"
           "longest_dry_spell\n";
}

std::string csv_row(const seed_row& r) {
    std::string line = std::to_string(r.seed);
    for (std::int64_t v : {r.spins, r.jackpots, r.kakuhen_entries, r.chains, r.chain_total,
                           r.longest_chain, r.longest_dry_spell}) {
        line += ',';
        line += std::to_string(v);
    }
    line += '\n';
    return line;
}

}  // namespace zetpa
