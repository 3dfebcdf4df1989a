#include "sim/run.h"

#include "sim/stop_request.h"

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

void simulate_run(const run_options& options, random_source& rng, run_events& events) {
    run_totals totals;
    events.run_started(totals);
    for (;;) {
        ++totals.dry_spins;
        ++totals.spins;
        auto r = static_cast<std::int32_t>(rng.draw_below(spin_draw_limit, spin_draw_divisor));
        if (r < totals.jackpot_threshold) {
            ++totals.jackpots;
            settle_jackpot(totals, rng.draw_below(class_draw_limit, class_draw_divisor));
            events.jackpot_drawn(totals);
            totals.dry_spins = 0;
            events.jackpot_settled(totals);
        }
        // Equality only, spin limit first: a limit of 0 or below, or a negative jackpot
        // limit, is never met.
        if (totals.spins == options.spin_limit) break;
        if (totals.jackpots == options.jackpot_limit) break;
        if (stop_requested()) break;
    }
    events.run_finished(totals);
}

}  // namespace zetpa
