#include "survey/seed_run.h"

#include <algorithm>
#include <limits>

#include "sim/opening_check.h"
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
        opening_.jackpot_drawn(t);
    }
    void jackpot_settled(const run_totals&) override {}
    void run_finished(run_totals& t) override {
        copy_counts(t, row_);
        row_.begins_as_asked = opening_.begins_as_asked(t.jackpots);
    }

private:
    seed_row& row_;
    opening_check opening_;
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
    row.draws = draws_read(static_cast<std::uint16_t>(seed), rng.state(), row.spins + row.jackpots);
    return row;
}

// Each spin ends on one accepted draw and each jackpot's class draw on one more, so the
// run read `accepted` = spins + jackpots draws and some rejected ones. A raw value below
// the class draw's limit, 30000, passes both draws' limits, and any 2^32 draws in a row
// hold each 15-bit value 2^17 times: at least 30000 * 2^17 of them are accepted, at most
// 2768 * 2^17 rejected. So a run with fewer than 2^32 accepted draws read fewer than
// 2^33 in all, which two such stretches cover, and its rejected draws are fewer than
// 2^32: its draws are the one count from `accepted` on, below accepted + 2^32, that
// takes `start` to `end`. With 2^32 accepted or more it read the whole cycle.
std::int64_t draws_read(std::uint32_t start, std::uint32_t end, std::int64_t accepted) {
    static_assert(class_draw_limit <= spin_draw_limit && 2 * (32768 - class_draw_limit) < 32768);
    if (accepted >= cycle_length) return cycle_length;
    std::uint32_t steps = random_source::cycle_position(end) - random_source::cycle_position(start);
    auto rejected = static_cast<std::uint32_t>(steps - static_cast<std::uint32_t>(accepted));
    return std::min(accepted + rejected, cycle_length);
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
