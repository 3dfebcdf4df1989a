// The fast simulate_run against the plain spin-by-spin loop, on every scan path this
// processor can run: the same calls into run_events with the same totals, the same
// generator state at each call and at the end.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "sim/random_source.h"
#include "sim/run.h"
#include "sim/spin_scan.h"
#include "sim/stop_request.h"
#include "test_support/plain_run.h"
#include "test_support/scan_path_tests.h"

namespace zetpa {

namespace {

// Folds every call, the totals it saw and the generator state at that moment into one
// number, so that long runs compare without keeping their calls.
class fingerprint : public run_events {
public:
    explicit fingerprint(const random_source& rng, std::int64_t stop_at_jackpot = -1,
                         std::int64_t jackpots_per_call = 1)
        : run_events(jackpots_per_call), rng_(rng), stop_at_jackpot_(stop_at_jackpot) {}

    std::uint64_t digest = 0;
    std::int64_t calls = 0;
    run_totals final_totals;
    std::uint32_t final_state = 0;

    void run_started(const run_totals& t) override { fold(1, t); }
    void jackpot_drawn(const run_totals& t) override { fold(2, t); }
    void jackpot_settled(const run_totals& t) override {
        fold(3, t);
        if (t.jackpots == stop_at_jackpot_) request_stop();
    }
    void run_finished(run_totals& t) override {
        fold(4, t);
        final_totals = t;
        final_state = rng_.state();
    }

    bool operator==(const fingerprint& o) const {
        return digest == o.digest && calls == o.calls && final_totals == o.final_totals &&
               final_state == o.final_state;
    }

private:
    void mix(std::uint64_t word) { digest = (digest ^ word) * 0x100000001B3u + 0x9E37; }
    void fold(std::uint64_t call, const run_totals& t) {
        ++calls;
        mix(call);
        mix(rng_.state());
        for (std::int64_t field : {t.spins, t.jackpots, t.dry_spins, t.kakuhen_entries, t.chains,
                                   t.chain_total, t.chain_length, t.longest_chain})
            mix(static_cast<std::uint64_t>(field));
        mix(static_cast<std::uint64_t>(t.kakuhen_left) << 32 |
            static_cast<std::uint32_t>(t.jackpot_threshold));
        mix(static_cast<std::uint64_t>(t.jackpot_marker));
        for (std::int64_t cell : t.chain_histogram) mix(static_cast<std::uint64_t>(cell));
    }

    const random_source& rng_;
    std::int64_t stop_at_jackpot_;
};

struct limits {
    std::int32_t spins, jackpots;
};

run_limits limits_for(limits l) { return {.spin_limit = l.spins, .jackpot_limit = l.jackpots}; }

// One run from a generator state, fast on `path` or plain when `path` is empty.
fingerprint run_from(std::uint32_t state, limits l, const scan_path* path,
                     std::int64_t stop_at_jackpot = -1, std::int64_t jackpots_per_call = 1) {
    random_source rng;
    rng.set_state(state);
    fingerprint f(rng, stop_at_jackpot, jackpots_per_call);
    if (path)
        path->run(limits_for(l), rng, f);
    else
        simulate_run_plain(limits_for(l), rng, f);
    clear_stop_request();
    return f;
}

std::string describe(std::uint32_t state, limits l) {
    return "state " + std::to_string(state) + ", spin limit " + std::to_string(l.spins) +
           ", jackpot limit " + std::to_string(l.jackpots);
}

class FastRun : public testing::ScanPathTest {
protected:
    // Returns the fast run.
    fingerprint expect_same(std::uint32_t state, limits l, std::int64_t stop_at_jackpot = -1,
                            std::int64_t jackpots_per_call = 1) {
        fingerprint plain = run_from(state, l, nullptr, stop_at_jackpot, jackpots_per_call);
        fingerprint fast = run_from(state, l, &path(), stop_at_jackpot, jackpots_per_call);
        EXPECT_TRUE(fast == plain) << describe(state, l) << ", a call every " << jackpots_per_call
                                   << " jackpots: " << fast.final_totals.spins << " spins against "
                                   << plain.final_totals.spins;
        return fast;
    }
};

TEST_P(FastRun, EverySeedAtShortLimits) {
    // Spin limits from 1 to 2048 stop runs on the first spin, inside stretches of losing
    // spins, in kakuhen and on jackpot spins; jackpot limits from 0 to 7 stop them right
    // after a jackpot, or after a first spin without one (limit 0). The spin limit that
    // goes with them only ends the runs whose first spin is a jackpot under limit 0.
    for (std::uint32_t seed = 0; seed < 65536; ++seed) {
        expect_same(seed, {static_cast<std::int32_t>(seed % 2048 + 1), -1});
        expect_same(seed, {5000, static_cast<std::int32_t>(seed % 8)});
        if (HasFailure()) return;
    }
}

TEST_P(FastRun, SeedsAtMediumLimits) {
    // Spin limits of a few thousand to some thirty thousand spins: runs that end past the
    // first few thousand draws the vector paths classify at once, in a stretch with no
    // jackpot left before the end of what was classified, or right at its end.
    for (std::uint32_t seed = 0; seed < 65536; seed += 7) {
        expect_same(seed, {static_cast<std::int32_t>(2049 + seed * 5 % 32768), -1});
        if (HasFailure()) return;
    }
}

TEST_P(FastRun, DefaultRunsOfAFewSeeds) {
    // Short enough to run under an emulated processor too (the emulated tests in CMakeLists.txt),
    // where each path that the processor has must run its own instructions.
    for (std::uint32_t seed : {1u, 2u, 65535u}) expect_same(seed, {100000, -1});
}

TEST_P(FastRun, SampledSeedsAtLongLimits) {
    const std::pair<std::uint32_t, limits> runs[] = {
        {1, {100000000, -1}},
        {40000, {123456789, -1}},
        {65535, {-1, 500000}},       // about 10^8 spins, ending on a jackpot
        {777, {150000000, 600000}},  // whichever limit comes first
    };
    for (auto [seed, l] : runs) expect_same(seed, l);
    // As the console's brief layout asks, a call every 1000 jackpots: the vector paths then
    // walk from call to call through many batches, with the spin budget and the limits met
    // inside them.
    expect_same(1, {100000000, -1}, -1, 1000);
    expect_same(65535, {-1, 500000}, -1, 1000);
    expect_same(777, {150000000, 600000}, -1, 1000);
}

TEST_P(FastRun, EventsThatWantFewerCallsGetThemOnTheSameJackpots) {
    // Calls on every n-th jackpot only: the runs between them settle their jackpots without
    // a call, and stop requests come only from the calls made.
    for (std::int64_t every : {2, 3, 1000}) {
        for (std::uint32_t seed = 0; seed < 65536; seed += 157) {
            expect_same(seed, {static_cast<std::int32_t>(seed * 37 % 150000 + 1), -1}, -1, every);
            expect_same(seed, {0, static_cast<std::int32_t>(seed % 1200)}, -1, every);
            if (HasFailure()) return;
        }
        for (std::int64_t jackpot : {every, 5 * every}) expect_same(4242, {0, -1}, jackpot, every);
    }
}

TEST_P(FastRun, CountsGoOnPastTwoToThe31) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_UNDEFINED__)
    GTEST_SKIP() << "over two billion plain spins take too long under the sanitizers";
#endif
    // No spin limit and a jackpot limit beyond what 2^31 spins give.
    fingerprint f = expect_same(2, {0, 10500000});
    EXPECT_GT(f.final_totals.spins, std::int64_t{1} << 31);
}

TEST_P(FastRun, StopRequestsEndTheRunAfterTheSpinUnderWay) {
    // A request made while a jackpot is reported ends the run after that spin, in both loops.
    for (std::uint32_t seed : {1u, 99u, 4242u})
        for (std::int64_t jackpot : {1, 2, 9, 250}) expect_same(seed, {0, -1}, jackpot);
    // A request made before the run ends it after the first spin.
    request_stop();
    random_source rng;
    rng.seed_random(5);
    fingerprint f(rng);
    path().run(limits_for({0, -1}), rng, f);
    clear_stop_request();
    EXPECT_EQ(f.final_totals.spins, 1);
}

TEST_P(FastRun, RunsOnSeveralThreadsAtOnce) {
    // Each run with its own generator and events, all at the same time: a run that kept
    // state of its own anywhere else would mix them up.
    constexpr int threads = 8;
    std::vector<fingerprint> alone;
    for (int t = 0; t < threads; ++t)
        alone.push_back(run_from(static_cast<std::uint32_t>(t) * 7919, {3000000, -1}, &path()));
    std::vector<std::thread> running;
    std::vector<char> same(threads);  // not vector<bool>, whose elements share words
    for (int t = 0; t < threads; ++t) {
        running.emplace_back([&, t] {
            const auto u = static_cast<std::size_t>(t);
            same[u] =
                run_from(static_cast<std::uint32_t>(t) * 7919, {3000000, -1}, &path()) == alone[u];
        });
    }
    for (std::thread& t : running) t.join();
    for (int t = 0; t < threads; ++t)
        EXPECT_TRUE(same[static_cast<std::size_t>(t)]) << "thread " << t;
}

TEST_P(FastRun, StopFromOutsideLeavesTotalsAndStateOfWholeSpins) {
    // A request from another thread lands anywhere, mostly inside a stretch of losing
    // spins; the run must end as if a spin limit had been met there.
    random_source rng;
    rng.seed_random(31337);
    fingerprint stopped(rng);
    std::thread stopper([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        request_stop();
    });
    path().run(limits_for({0, -1}), rng, stopped);
    stopper.join();
    clear_stop_request();
    const run_totals& t = stopped.final_totals;
    ASSERT_GT(t.spins, 0);
    ASSERT_LT(t.spins, std::int64_t{1} << 31);
    fingerprint limited = run_from(31337, {static_cast<std::int32_t>(t.spins), -1}, nullptr);
    EXPECT_TRUE(stopped == limited) << t.spins << " spins";
}

INSTANTIATE_TEST_SUITE_P(AllPaths, FastRun, ::testing::ValuesIn(testing::table_paths()),
                         testing::path_name);

}  // namespace
}  // namespace zetpa
