// The theory's parts worked out apart, side by side, cut short by a stop, and the gaps
// they leave.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "theory/theory.h"

namespace zetpa {
namespace {

// Two theories are the same when every figure has the same values, bit for bit, the same
// law and the same gaps.
void expect_same(const survey_theory& a, const survey_theory& b) {
    for (figure f : all_figures) {
        SCOPED_TRACE(static_cast<int>(f));
        EXPECT_EQ(a[f].mean, b[f].mean);
        EXPECT_EQ(a[f].deviation, b[f].deviation);
        ASSERT_EQ(a[f].law.has_value(), b[f].law.has_value());
        if (a[f].law) {
            EXPECT_EQ(a[f].law->first, b[f].law->first);
            EXPECT_EQ(a[f].law->values, b[f].law->values);
            EXPECT_EQ(a[f].law->chance, b[f].law->chance);
        }
        EXPECT_EQ(a[f].moments_gap, b[f].moments_gap);
        EXPECT_EQ(a[f].law_gap, b[f].law_gap);
    }
}

TEST(TheoryParts, EveryFigureIsOnePartsAndThePartsOnThreadsGiveTheWhole) {
    std::vector<int> owners(all_figures.size(), 0);
    for (theory_part p : all_theory_parts)
        for (figure f : figures_of(p)) ++owners[static_cast<std::size_t>(f)];
    EXPECT_EQ(owners, std::vector<int>(all_figures.size(), 1));

    for (run_limits limits :
         {run_limits{2000, -1}, run_limits{0, 300}, run_limits{200, 2}, run_limits{3000, 15}}) {
        SCOPED_TRACE(std::to_string(limits.spin_limit) + " " +
                     std::to_string(limits.jackpot_limit));
        const survey_theory whole = theory_at(limits);
        const theory_plan plan = plan_theory(limits);
        survey_theory side_by_side;
        std::vector<std::thread> threads;
        for (theory_part p : all_theory_parts)
            threads.emplace_back([&, p] { work_out(plan, p, side_by_side); });
        for (std::thread& t : threads) t.join();
        expect_same(whole, side_by_side);
    }
}

// A spread that takes the steps on four threads, each its share from the last down, so
// that they run out of order and side by side.
theory_spread scrambled_spread() {
    return theory_spread([](std::size_t n, const theory_spread::step& step) {
        constexpr std::size_t threads = 4;
        std::vector<std::thread> takers;
        for (std::size_t t = 0; t < threads; ++t)
            takers.emplace_back([&, t] {
                for (std::size_t i = n; i-- > 0;)
                    if (i % threads == t) step(i);
            });
        for (std::thread& taker : takers) taker.join();
    });
}

TEST(TheoryParts, LoopsSpreadOverThreadsGiveTheSameTheory) {
    // The parts whose loops are spread: the joint laws of the entry rate and of the average
    // chain length over a spin limit, the average chain length's over a jackpot limit (the
    // cells of both in more than one batch), and the entry rate's over both limits.
    for (run_limits limits : {run_limits{25000, -1}, run_limits{0, 1000}, run_limits{200, 2}}) {
        SCOPED_TRACE(std::to_string(limits.spin_limit) + " " +
                     std::to_string(limits.jackpot_limit));
        const theory_plan plan = plan_theory(limits);
        survey_theory serial, spread;
        for (theory_part p : {theory_part::jackpots, theory_part::chains}) {
            work_out(plan, p, serial);
            work_out(plan, p, spread, {}, scrambled_spread());
        }
        EXPECT_TRUE(serial[figure::entry_rate].law);
        expect_same(serial, spread);
    }
}

TEST(TheoryParts, TheEndingLimitsAreTheOnesThatCanEndARun) {
    struct case_ {
        run_limits limits;
        ending_limits ends;
    };
    // 100000 spins make 487 jackpots (sd 37.6); 2^31 - 1 spins about 10.47 million (sd
    // about 5500): 20 million can never be met first, and every run meets 1000 first.
    const case_ cases[] = {
        {{100000, -1}, ending_limits::spins},
        {{0, 500}, ending_limits::jackpots},
        {{100000, 480}, ending_limits::both},
        {{100000, 3000}, ending_limits::spins},
        {{100000, 20}, ending_limits::jackpots},
        {{2147483647, 2147483647}, ending_limits::spins},
        {{2147483647, 20000000}, ending_limits::spins},
        {{2147483647, 10470000}, ending_limits::both},
        {{2147483647, 1000}, ending_limits::jackpots},
    };
    for (const case_& c : cases)
        EXPECT_EQ(plan_theory(c.limits).ends, c.ends)
            << c.limits.spin_limit << " " << c.limits.jackpot_limit;
}

TEST(TheoryParts, AStopAlreadyRequestedLeavesEveryFigureStopped) {
    std::atomic<bool> flag{true};
    for (run_limits limits : {run_limits{100000, -1}, run_limits{100000, 480}}) {
        survey_theory t = theory_at(limits, theory_stop(flag));
        EXPECT_TRUE(t.stopped());
        for (figure f : all_figures) {
            EXPECT_FALSE(t[f].mean) << static_cast<int>(f);
            EXPECT_FALSE(t[f].law) << static_cast<int>(f);
            EXPECT_EQ(t[f].moments_gap, theory_gap::stopped) << static_cast<int>(f);
            EXPECT_EQ(t[f].law_gap, theory_gap::stopped) << static_cast<int>(f);
        }
    }
    EXPECT_FALSE(theory_at({100000, -1}).stopped());
}

TEST(TheoryParts, AStopDuringTheWorkEndsIt) {
    // Both limits at 2^31 - 1 spins, near the mean of the jackpots: some seconds of work
    // unstopped. A stop 50 ms in ends it at the next step of a long loop; what was not
    // done is told as stopped.
    std::atomic<bool> flag{false};
    survey_theory t;
    std::thread work([&] { t = theory_at({2147483647, 10470000}, theory_stop(flag)); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    flag = true;
    work.join();
    EXPECT_TRUE(t.stopped());
}

}  // namespace
}  // namespace zetpa
