// The long-run values that the machine's model fixes, against one long seeded run.
//
// With p = 1/3 the chance of a kakuhen jackpot and q = 2/3 that of a plain one, every
// class draw independent of all else:
//
// - The entry rate (kakuhen jackpots per jackpot) is p = 1/3.
// - The kakuhen state met by a jackpot (from the third on) is fixed by the two class
//   draws before it: 2 after a kakuhen jackpot (p), 1 after kakuhen then plain (pq), 0
//   after two plain (q^2). So the states 0, 1, 2 are met with 4/9, 2/9, 1/3, the
//   stationary law of the Markov chain over the state at each jackpot, which it
//   reaches after two steps.
// - A chain is its opening kakuhen jackpot and then jackpots up to the first two plain
//   ones in a row. It has length 3 with q^2 = 4/9. With a and b the expected number
//   of jackpots still to come after zero or one plain jackpot in a row, a = 1 + p a + q b
//   and b = 1 + p a give a = (1 + q) / q^2 = 15/4: the mean length is 1 + a = 4.75. The
//   same first-step rule for second moments gives E[(L - 1)^2] = 159/8, so the
//   variance of a chain's length is 159/8 - (15/4)^2 = 93/16.
// - A dry spell is geometric: its mean is 1183/t and its variance (1183/t)(1183/t - 1)
//   for the threshold t of the mode it is spent in, 3 in normal mode (state 0) and 22
//   in kakuhen. Spins per jackpot tend to (4/9)(1183/3) + (5/9)(1183/22), about 205.13.
//
// Each figure of the run is checked to within `tolerance` standard errors; each
// standard error is derived beside its check. The seed is fixed, so the run is the
// same every time: the tolerance is what keeps the test right when the spin count is
// raised, and what a fault in the thresholds, the class draw or the chain rule has to
// exceed to be caught.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "sim/run.h"

namespace zetpa {
namespace {

// Spins of the run; at most 2^31 - 1, the spin limit's range. 10^9 spins take about
// 1.03 * 10^9 raw draws, a quarter of the generator's period, and a fraction of a
// second with the vector spin core.
constexpr std::int32_t theory_spins = 1'000'000'000;
constexpr std::uint16_t theory_seed = 1;
constexpr double tolerance = 5;  // standard errors

constexpr double kakuhen_chance = 1.0 / 3;
constexpr double plain_chance = 2.0 / 3;
constexpr double normal_state_share = plain_chance * plain_chance;  // 4/9
constexpr double share_of_length_3 = plain_chance * plain_chance;   // 4/9
constexpr double mean_chain_length = 4.75;
constexpr double chain_length_variance = 93.0 / 16;

// The model's numbers are written out here, not taken from sim/run.h, so that a wrong
// constant there cannot move the theory along with the run.
constexpr double normal_wait = 1183.0 / 3;
constexpr double kakuhen_wait = 1183.0 / 22;
constexpr double wait_variance(double mean) { return mean * (mean - 1); }
constexpr double average_dry_spell =
    normal_state_share * normal_wait + (1 - normal_state_share) * kakuhen_wait;

/// Sums the dry spells by the mode they were spent in; prints nothing.
class wait_tally : public run_events {
public:
    struct waits {
        std::int64_t jackpots = 0, spins = 0;
    };
    waits normal, kakuhen;
    run_totals final_totals;

    void run_started(const run_totals&) override {}
    void jackpot_drawn(const run_totals& t) override {
        // The mode does not change between jackpots: this wait was spent in the mode
        // that the previous jackpot left.
        waits& w = in_kakuhen_ ? kakuhen : normal;
        ++w.jackpots;
        w.spins += t.dry_spins;
        in_kakuhen_ = t.kakuhen_left > 0;
    }
    void jackpot_settled(const run_totals&) override {}
    void run_finished(run_totals& t) override { final_totals = t; }

private:
    bool in_kakuhen_ = false;
};

// Within `tolerance` standard errors of the theory. Prints the figures either way, for
// whoever raises the spin count.
::testing::AssertionResult near_theory(const char* what, double observed, double expected,
                                       double standard_error) {
    double off = (observed - expected) / standard_error;
    std::printf("%-26s %12.6f, theory %12.6f, standard error %.6f: %+.2f\n", what, observed,
                expected, standard_error, off);
    if (std::abs(off) <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << what << " is " << observed << " against " << expected << ", " << off
           << " standard errors of " << standard_error << " off";
}

double ratio(std::int64_t a, std::int64_t b) {
    return static_cast<double>(a) / static_cast<double>(b);
}

TEST(Theory, LongSeededRunMeetsTheModel) {
    run_limits limits;
    limits.spin_limit = theory_spins;
    random_source rng;
    rng.seed_random(theory_seed);
    wait_tally tally;
    simulate_run(limits, rng, tally);
    const run_totals& t = tally.final_totals;

    std::int64_t finished = 0, of_length_3 = 0, total_length = 0;
    for (std::size_t length = 0; length < t.chain_histogram.size(); ++length) {
        std::int64_t count = t.chain_histogram[length];
        finished += count;
        total_length += static_cast<std::int64_t>(length) * count;
        if (length == 3) of_length_3 = count;
    }
    // The estimators below rest on the chain accounting being exact.
    ASSERT_EQ(t.spins, theory_spins);
    ASSERT_EQ(tally.normal.jackpots + tally.kakuhen.jackpots, t.jackpots);
    ASSERT_EQ(t.chains, finished + (t.kakuhen_left > 0 ? 1 : 0));
    ASSERT_EQ(t.chain_total, total_length);
    ASSERT_GT(finished, 0);

    // Each class draw is an independent trial: the kakuhen jackpots are binomial over
    // the jackpots, standard error sqrt(p q / jackpots).
    double jackpots = static_cast<double>(t.jackpots);
    EXPECT_TRUE(near_theory("entry rate", ratio(t.kakuhen_entries, t.jackpots), kakuhen_chance,
                            std::sqrt(kakuhen_chance * plain_chance / jackpots)));

    // Finished chains are independent of each other (each begins afresh in normal
    // mode), so the lengths are independent with variance 93/16: the standard error of
    // their mean is sqrt(93/16 / chains), and the share of length 3 is binomial.
    double chains = static_cast<double>(finished);
    EXPECT_TRUE(near_theory("mean chain length", ratio(t.chain_total, finished), mean_chain_length,
                            std::sqrt(chain_length_variance / chains)));
    EXPECT_TRUE(near_theory("share of length 3", ratio(of_length_3, finished), share_of_length_3,
                            std::sqrt(share_of_length_3 * (1 - share_of_length_3) / chains)));

    // Spins per jackpot is, up to the spins after the last jackpot, the mean of the
    // dry spells W_i. Given the modes they are independent geometric waits, with mean m
    // and variance v by mode. The mode of W_i is normal exactly when the two jackpots
    // before were plain, with 4/9, so over the modes the waits mix to the variance
    //     4/9 v_normal + 5/9 v_kakuhen + (4/9)(5/9) (m_normal - m_kakuhen)^2.
    // Neighbours share a class draw: both are normal with three plain draws, 8/27,
    // against (4/9)^2, a covariance of 8/81 (m_normal - m_kakuhen)^2; waits two or more
    // apart depend on disjoint draws. The variance of the mean is the first plus twice
    // the second (about 349^2 in all) over the jackpots: a ratio estimator's standard
    // error.
    double mode_gap = normal_wait - kakuhen_wait;
    double mode_variance = normal_state_share * (1 - normal_state_share);  // 20/81
    double neighbour_covariance = 8.0 / 81;
    double per_jackpot_variance = normal_state_share * wait_variance(normal_wait) +
                                  (1 - normal_state_share) * wait_variance(kakuhen_wait) +
                                  (mode_variance + 2 * neighbour_covariance) * mode_gap * mode_gap;
    EXPECT_TRUE(near_theory("average dry spell", ratio(t.spins, t.jackpots), average_dry_spell,
                            std::sqrt(per_jackpot_variance / jackpots)));

    // The average above mixes the modes, and the normal waits' large variance hides a
    // small error in the kakuhen threshold: 21 instead of 22 moves it by 1.4 spins,
    // under 3 standard errors at 10^8 spins (under 9 at 10^9). Within one mode the waits are
    // independent geometric, standard error sqrt(v / jackpots in that mode).
    const wait_tally::waits& normal = tally.normal;
    const wait_tally::waits& kakuhen = tally.kakuhen;
    ASSERT_GT(kakuhen.jackpots, 0);
    EXPECT_TRUE(
        near_theory("dry spell in normal mode", ratio(normal.spins, normal.jackpots), normal_wait,
                    std::sqrt(wait_variance(normal_wait) / static_cast<double>(normal.jackpots))));
    EXPECT_TRUE(near_theory(
        "dry spell in kakuhen", ratio(kakuhen.spins, kakuhen.jackpots), kakuhen_wait,
        std::sqrt(wait_variance(kakuhen_wait) / static_cast<double>(kakuhen.jackpots))));
}

}  // namespace
}  // namespace zetpa
