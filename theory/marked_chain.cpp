#include "theory/marked_chain.h"

#include <cstddef>

namespace zetpa::theory_parts {

std::vector<jackpot_kind> jackpot_kinds() {
    std::vector<jackpot_kind> kinds;
    for (int s = 0; s < 3; ++s) {
        kinds.push_back({s, 2, kakuhen_share, true, s == 0, true, false});
        int to = s == 2 ? 1 : 0;
        kinds.push_back({s, to, 1 - kakuhen_share, false, false, s != 0, s == 1});
    }
    return kinds;
}

marked_chain with_waits(marked_chain c) {
    for (step& s : c.steps) s.wait_chance = jackpot_chance(s.from % 3);
    return c;
}

// Two copies of the three states: in the first, every jackpot of a chain counts; a run
// moves to the second at the end of its last finished chain, and counts no more jackpots
// there. A run with no finished chain starts in the second.
marked_chain chain_total_chain(bool in_jackpots) {
    marked_chain base = counting_chain(in_jackpots, marks_nothing);
    marked_chain c;
    c.states = 6;
    c.start = {1, 0, 0, 1, 0, 0};
    c.finish = {0, 0, 0, 1, 1, 1};
    std::vector<jackpot_kind> kinds = jackpot_kinds();
    for (std::size_t i = 0; i < base.steps.size(); ++i) {
        step s = base.steps[i];
        const jackpot_kind* k = i < kinds.size() ? &kinds[i] : nullptr;
        int begins = k && k->begins_chain ? 1 : 0;
        double counted = k && k->in_chain ? 1 : 0;
        // Counting: every chain jackpot adds 1, each chain begun takes 4.75.
        step first = s;
        first.count = begins;
        first.carried = fixed_value(counted - mean_chain_length * begins);
        c.steps.push_back(first);
        if (k && k->ends_chain) {
            step last = first;
            last.to += 3;
            c.steps.push_back(last);
        }
        if (k && k->ends_chain) continue;  // no chain ends after the last finished one
        step second = s;
        second.from += 3, second.to += 3;
        second.count = begins;
        second.carried = fixed_value(-mean_chain_length * begins);
        c.steps.push_back(second);
    }
    return c;
}

}  // namespace zetpa::theory_parts
