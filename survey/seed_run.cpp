#include "survey/seed_run.h"

#include <algorithm>
#include <limits>

#include "sim/random_source.h"
#include "sim/run.h"

namespace zetpa {
namespace {

// Keeps only what a row needs: nothing is printed, and a jackpot costs a compare or two.
class row_sink final : public run_events {
public:
    row_sink(seed_row& row, std::span<const std::int64_t> opening) : row_(row), opening_(opening) {}

    void run_started(const run_totals&) override {}
    void jackpot_drawn(const run_totals& t) override {
        row_.longest_dry_spell = std::max(row_.longest_dry_spell, t.dry_spins);
        auto index = static_cast<std::size_t>(t.jackpots - 1);
        if (index < opening_.size() && opening_[index] != t.dry_spins) mismatch_ = true;
    }
    void jackpot_settled(const run_totals&) override {}
    void run_finished(run_totals& t) override {
        copy_counts(t, row_);
        row_.begins_as_asked =
            !mismatch_ && t.jackpots >= static_cast<std::int64_t>(opening_.size());
    }

private:
    seed_row& row_;
    std::span<const std::int64_t> opening_;
    bool mismatch_ = false;
};

}  // namespace

void copy_counts(const run_totals& t, seed_row& row) {
    row.spins = t.spins;
    row.jackpots = t.jackpots;
    row.kakuhen_entries = t.kakuhen_entries;
    row.chains = t.chains;
    row.chain_total = t.chain_total;
    row.longest_chain = t.longest_chain;
}

seed_row survey_seed(const run_limits& limits, std::int32_t seed,
                     std::span<const std::int64_t> opening) {
    seed_row row;
    row.seed = seed;
    row_sink sink(row, opening);
    random_source rng;
    rng.seed_random(static_cast<std::uint16_t>(seed));
    simulate_run(limits, rng, sink);
    return row;
}

run_limits opening_limits(const run_limits& limits, std::size_t jackpots) {
    run_limits cut = limits;
    auto wanted = static_cast<std::int32_t>(
        std::min<std::size_t>(jackpots, std::numeric_limits<std::int32_t>::max()));
    // The first of the two limits met ends the run, so the first jackpots stay the same.
    if (cut.jackpot_limit < 1 || cut.jackpot_limit > wanted) cut.jackpot_limit = wanted;
    return cut;
}

}  // namespace zetpa
