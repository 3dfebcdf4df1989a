/*
 * Holds whole runs and single settlements to fixed figures. The run helper seeds a generator,
 * passes a recorder to simulate_run and returns it, so the run tests compare the jackpots it noted
 * and the totals it copied at the end. The settling tests leave out the loop and feed class draws
 * straight to settle_jackpot, which lets them build a chain of a chosen length. The figures
 * expected of seeded runs hold only while the generator and the order of its draws stay as they
 * are.
 */
#include "sim/run.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace zetpa {
namespace {

struct jackpot_seen {
    std::int64_t spin, dry_spins;
    jackpot_class klass;
    bool operator==(const jackpot_seen&) const = default;
};

// Records what the run hands to the reports.
class recorder : public run_events {
public:
    explicit recorder(std::int64_t jackpots_per_call = 1) : run_events(jackpots_per_call) {}

    std::vector<jackpot_seen> jackpots;
    run_totals final_totals;
    int started = 0, finished = 0, settled = 0;

    void run_started(const run_totals& t) override {
        ++started;
        EXPECT_EQ(t, run_totals{});
    }
    // The jackpot is settled by now but dry_spins is not yet reset, so the marker is this
    // jackpot's own class and the dry spins include its own spin, hence at least 1.
    void jackpot_drawn(const run_totals& t) override {
        EXPECT_GE(t.dry_spins, 1);
        jackpots.push_back({t.spins, t.dry_spins, t.jackpot_marker});
    }
    void jackpot_settled(const run_totals& t) override {
        ++settled;
        EXPECT_EQ(t.dry_spins, 0);
    }
    void run_finished(run_totals& t) override {
        ++finished;
        final_totals = t;
    }
};

recorder run(std::int32_t spin_limit, std::int32_t jackpot_limit, std::uint16_t seed = 1,
             std::int64_t jackpots_per_call = 1) {
    run_limits limits;
    limits.spin_limit = spin_limit;
    limits.jackpot_limit = jackpot_limit;
    random_source rng;
    rng.seed_random(seed);
    recorder r(jackpots_per_call);
    simulate_run(limits, rng, r);
    EXPECT_EQ(r.started, 1);
    EXPECT_EQ(r.finished, 1);
    // Drawn and settled calls come in pairs, so the counts agree whatever jackpots_per_call is.
    EXPECT_EQ(r.settled, static_cast<int>(r.jackpots.size()));
    return r;
}

// Builds the expected histogram from (length, count) pairs. It keeps its 50 cells, so a length
// must be below 50.
std::vector<std::int64_t> histogram(std::initializer_list<std::pair<int, std::int64_t>> cells) {
    std::vector<std::int64_t> h(histogram_cells);
    for (auto [length, count] : cells) h[static_cast<std::size_t>(length)] = count;
    return h;
}

constexpr auto K = jackpot_class::kakuhen;
constexpr auto P = jackpot_class::plain_in_kakuhen;
constexpr auto N = jackpot_class::normal;

TEST(SimulateRun, SeedOneFirstTenJackpots) {
    recorder r = run(-1, 10);
    // Each row is spin, dry spins, class. The dry spins are the distance from the row before: 187
    // - 175 = 12.
    const std::vector<jackpot_seen> expected = {
        {175, 175, K}, {187, 12, P}, {195, 8, K},  {259, 64, K}, {290, 31, K},
        {359, 69, K},  {380, 21, P}, {409, 29, P}, {466, 57, N}, {1047, 581, N},
    };
    EXPECT_EQ(r.jackpots, expected);
}

TEST(SimulateRun, EventsAreCalledOnEveryNthJackpotWhenTheyAskSo) {
    // The jackpots of a run called on every one, against runs that ask for every n-th:
    // the same jackpots with the same spins and dry spins, the others left out, the same
    // totals at the end.
    const recorder every = run(3000000, -1, 9);
    ASSERT_GT(every.jackpots.size(), 10000u);
    for (std::int64_t n : {2, 7, 1000, 20000}) {
        const recorder some = run(3000000, -1, 9, n);
        std::vector<jackpot_seen> expected;
        // Counts jackpots from 1, hence the index i - 1: n = 7 takes the entries 6, 13, 20. An n
        // above the run's jackpot count expects no calls.
        for (std::size_t i = static_cast<std::size_t>(n); i <= every.jackpots.size();
             i += static_cast<std::size_t>(n))
            expected.push_back(every.jackpots[i - 1]);
        EXPECT_EQ(some.jackpots, expected) << "every " << n;
        EXPECT_EQ(some.final_totals, every.final_totals) << "every " << n;
    }
}

TEST(SimulateRun, SeedOneDefaultRun) {
    // Binding a reference to a member of the returned recorder keeps the whole temporary alive to
    // the end of the test.
    const run_totals& t = run(100000, -1).final_totals;
    EXPECT_EQ(t.spins, 100000);
    EXPECT_EQ(t.jackpots, 503);
    EXPECT_EQ(t.kakuhen_entries, 155);
    EXPECT_EQ(t.chains, 71);
    EXPECT_EQ(t.chain_total, 338);
    EXPECT_EQ(t.longest_chain, 17);
    EXPECT_EQ(t.kakuhen_left, 0);
    // No chain is open at the end, so the cells add up to the totals above: 71 chains with lengths
    // summing to 338.
    EXPECT_EQ(
        t.chain_histogram,
        histogram(
            {{3, 30}, {4, 8}, {5, 15}, {6, 7}, {7, 4}, {8, 3}, {9, 1}, {10, 1}, {11, 1}, {17, 1}}));
}

TEST(SimulateRun, JackpotLimitsStopInsideAndAtChainEnds) {
    struct expectation {
        std::int32_t jackpot_limit;
        std::int64_t spins, jackpots, kakuhen_entries, chains, chain_total, longest_chain;
        std::int32_t kakuhen_left;
        std::vector<std::int64_t> histogram;
    };
    // The first chain covers jackpots 1 to 8, so limit 8 stops right at its end. Limits 1 and 2
    // stop inside it: chains already counts it, while chain_total and the histogram wait for its
    // end. Limit 12 stops inside the second chain.
    const std::vector<expectation> cases = {
        {12, 1143, 12, 7, 2, 8, 8, 2, histogram({{8, 1}})},
        {8, 409, 8, 5, 1, 8, 8, 0, histogram({{8, 1}})},
        {2, 187, 2, 1, 1, 0, 0, 1, histogram({})},
        {1, 175, 1, 1, 1, 0, 0, 2, histogram({})},
        {0, 1, 0, 0, 0, 0, 0, 0, histogram({})},
    };
    for (const expectation& e : cases) {
        const run_totals& t = run(-1, e.jackpot_limit).final_totals;
        SCOPED_TRACE(e.jackpot_limit);
        EXPECT_EQ(t.spins, e.spins);
        EXPECT_EQ(t.jackpots, e.jackpots);
        EXPECT_EQ(t.kakuhen_entries, e.kakuhen_entries);
        EXPECT_EQ(t.chains, e.chains);
        EXPECT_EQ(t.chain_total, e.chain_total);
        EXPECT_EQ(t.longest_chain, e.longest_chain);
        EXPECT_EQ(t.kakuhen_left, e.kakuhen_left);
        EXPECT_EQ(t.chain_histogram, e.histogram);
    }
}

// With seed 1 the first jackpot falls on spin 175, the ninth on 466 and the tenth on 1047, which
// gives the figures below.
TEST(SimulateRun, LimitsAreMetByEqualityOnly) {
    EXPECT_EQ(run(1, -1).final_totals.spins, 1);
    // Both limits met on the same spin: one stop.
    EXPECT_EQ(run(175, 1).final_totals.spins, 175);
    // The spin limit comes first when it is met before the jackpot limit.
    EXPECT_EQ(run(1000, 50).final_totals.jackpots, 9);
    // A jackpot limit of 0 is met after a first spin without a jackpot.
    EXPECT_EQ(run(3000, 0).final_totals.spins, 1);
}

TEST(SettleJackpot, ChainRules) {
    struct step {
        std::uint32_t klass;
        std::int32_t left_after;
        jackpot_class marker;
    };
    // kakuhen, plain, kakuhen, plain, plain: one chain of five with two entries.
    run_totals t;
    // Draws 1 and 2 both count as plain, since only 0 is kakuhen. The second 0 sets kakuhen_left
    // back to 2 instead of adding to it.
    const step steps[] = {{0, 2, K}, {1, 1, P}, {0, 2, K}, {2, 1, P}, {1, 0, P}};
    for (const step& s : steps) {
        ++t.jackpots;
        settle_jackpot(t, s.klass);
        EXPECT_EQ(t.kakuhen_left, s.left_after);
        EXPECT_EQ(t.jackpot_marker, s.marker);
        EXPECT_EQ(t.jackpot_threshold, s.left_after > 0 ? kakuhen_threshold : normal_threshold);
        // A chain is open exactly while kakuhen jackpots are left.
        EXPECT_EQ(t.kakuhen_left == 0, t.chain_length == 0);
    }
    EXPECT_EQ(t.kakuhen_entries, 2);
    EXPECT_EQ(t.chains, 1);
    EXPECT_EQ(t.chain_total, 5);
    EXPECT_EQ(t.chain_histogram[5], 1);
    // A normal jackpot neither begins nor lengthens a chain.
    settle_jackpot(t, 2);
    EXPECT_EQ(t.jackpot_marker, N);
    EXPECT_EQ(t.chains, 1);
    EXPECT_EQ(t.chain_length, 0);
}

TEST(SettleJackpot, LongChainsGetTheirOwnCells) {
    run_totals t;
    settle_jackpot(t, 0);
    // Each plain jackpot leaves one and the kakuhen after it restores two, so the chain never ends
    // here: 1 + 2 * 60 + 2 = 123.
    for (int i = 0; i < 60; ++i) {
        settle_jackpot(t, 1);
        settle_jackpot(t, 0);
    }
    settle_jackpot(t, 1);
    settle_jackpot(t, 1);
    // An assertion that returns, so that cell 123 is not read from a shorter histogram.
    ASSERT_EQ(t.chain_histogram.size(), 124u);
    EXPECT_EQ(t.chain_histogram[123], 1);
    EXPECT_EQ(t.longest_chain, 123);
}

TEST(SettleJackpot, ChainsAtTheHistogramsEndGetTheirOwnCells) {
    // A kakuhen jackpot in kakuhen lengthens the chain by one; two plain ones end it.
    struct row {
        std::int64_t length;
        std::size_t cells;
    };
    for (row r : {row{3, histogram_cells}, row{49, histogram_cells}, row{50, 51}, row{51, 52}}) {
        SCOPED_TRACE(r.length);
        run_totals t;
        // The two plain jackpots below belong to the chain, so length 50 takes 48 kakuhen ones
        // first.
        for (std::int64_t i = 0; i < r.length - 2; ++i) settle_jackpot(t, 0);
        settle_jackpot(t, 1);
        settle_jackpot(t, 1);
        EXPECT_EQ(t.chain_total, r.length);
        EXPECT_EQ(t.longest_chain, r.length);
        ASSERT_EQ(t.chain_histogram.size(), r.cells);
        std::vector<std::int64_t> expected(r.cells);
        expected[static_cast<std::size_t>(r.length)] = 1;
        EXPECT_EQ(t.chain_histogram, expected);
    }
}

}  // namespace
}  // namespace zetpa
