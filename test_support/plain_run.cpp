/*
 * Plays a run one spin at a time, reporting to run_events, and collects dry spells through a small
 * recorder of those events. Each spin takes one draw, and a jackpot takes a second, so the order
 * of draws decides everything that follows.
 */
#include "test_support/plain_run.h"

#include "sim/stop_request.h"

namespace zetpa {

void simulate_run_plain(const run_limits& limits, random_source& rng, run_events& events) {
    run_totals totals;
    events.run_started(totals);
    const std::int64_t every = events.jackpots_per_call();
    for (;;) {
        ++totals.dry_spins;
        ++totals.spins;
        auto r = static_cast<std::int32_t>(rng.draw_below(spin_draw_limit, spin_draw_divisor));
        if (r < totals.jackpot_threshold) {
            ++totals.jackpots;
            settle_jackpot(totals, rng.draw_below(class_draw_limit, class_draw_divisor));
            // The events' calls only on every `every`-th jackpot, as they ask.
            const bool call = totals.jackpots % every == 0;
            if (call) events.jackpot_drawn(totals);
            // Cleared between the two events, so jackpot_drawn sees the spell's length and
            // jackpot_settled sees 0; jackpots without a call clear it too.
            totals.dry_spins = 0;
            if (call) events.jackpot_settled(totals);
        }
        // Equality only, spin limit first: a limit of 0 or below, or a negative jackpot
        // limit, is never met.
        if (totals.spins == limits.spin_limit) break;
        if (totals.jackpots == limits.jackpot_limit) break;
        // Asked after the spin, so a stop requested beforehand still lets one spin play and
        // run_finished follow.
        if (stop_requested()) break;
    }
    events.run_finished(totals);
}

namespace {

class dry_spell_recorder : public run_events {
public:
    std::vector<std::int64_t> dry_spells;
    void run_started(const run_totals&) override {}
    // The winning spin counts: a jackpot on the first spin is stored as 1.
    void jackpot_drawn(const run_totals& t) override { dry_spells.push_back(t.dry_spins); }
    void jackpot_settled(const run_totals&) override {}
    void run_finished(run_totals&) override {}
};

}  // namespace

std::vector<std::int64_t> plain_dry_spells(std::uint16_t seed, const run_limits& limits) {
    random_source rng;
    rng.seed_random(seed);
    dry_spell_recorder r;
    simulate_run_plain(limits, rng, r);
    return r.dry_spells;
}

}  // namespace zetpa
