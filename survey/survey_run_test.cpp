// The survey's choice of method, and its runs with the shared path: stopped while the
// path is walked and while the rows are found, the rows done are whole runs' rows.

#include "survey/survey_run.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "summary/csv.h"

namespace zetpa {
namespace {

TEST(SurveyRun, MethodIsThePathWhereTheRunsWouldMakeMoreSpins) {
    struct case_ {
        run_limits limits;
        std::int32_t seeds;
        int threads;
        survey_method method;
    };
    constexpr auto direct = survey_method::direct, path = survey_method::shared_path;
    const case_ cases[] = {
        // Every seed: a year of play walks the path, an evening or two is made whole; the
        // line lies at about 254000 spins a run on 15 threads.
        {{}, 65536, 15, direct},
        {{250000, -1}, 65536, 15, direct},
        {{260000, -1}, 65536, 15, path},
        {{10000000, -1}, 65536, 15, path},
        {{2147483647, -1}, 65536, 1, path},
        // Jackpot limits count at about 205 spins a jackpot; with both, the fewer.
        {{0, 1000}, 65536, 15, direct},
        {{0, 20000}, 65536, 15, path},
        {{100000, 20000}, 65536, 15, direct},
        // Few seeds: each thread of the direct survey takes sixteen at a time, so five
        // long runs would be made on one thread while the path is walked on all.
        {{2147483647, -1}, 5, 15, path},
        {{2147483647, -1}, 5, 1, direct},
        {{100000000, -1}, 1, 15, direct},
        {{0, 2147483647}, 1, 1, path},
        // A jackpot limit of 0 can end a run before its first spin.
        {{2147483647, 0}, 65536, 15, direct},
    };
    for (const case_& c : cases)
        EXPECT_EQ(method_for(c.limits, c.seeds, c.threads), c.method)
            << c.limits.spin_limit << "/" << c.limits.jackpot_limit << ", " << c.seeds << " seeds, "
            << c.threads << " threads";
    EXPECT_EQ(expected_spins({0, 594}), 121849);
    EXPECT_EQ(expected_spins({1000, 594}), 1000);
}

// Sets `stop` once `when` holds of the survey, looked at every millisecond, and waits for
// the survey to end.
template <class condition>
void stop_when(survey_run& run, std::atomic<bool>& stop, const condition& when) {
    while (!run.wait(std::chrono::milliseconds(1)))
        if (when(run)) stop = true;
}

TEST(SurveyRun, StoppedWithThePathGivesOnlyWholeRunsRows) {
    const run_limits limits{.spin_limit = 1000000, .jackpot_limit = -1};
    task_pool pool(4);
    {
        // Before the walk: nothing is walked.
        std::atomic<bool> stop{true};
        survey_run run(limits, 0, 65536, {}, survey_method::shared_path, pool, stop);
        EXPECT_TRUE(run.wait(std::chrono::seconds(60)));
        EXPECT_EQ(run.share_done(), 0);
        EXPECT_EQ(run.complete_stretch(), 0);
    }
    {
        // While the path is walked: no row is done, and the rest of the walk is left.
        std::atomic<bool> stop{false};
        survey_run run(limits, 0, 65536, {}, survey_method::shared_path, pool, stop);
        stop_when(run, stop, [](const survey_run& r) { return r.share_done() > 0; });
        EXPECT_EQ(run.complete_stretch(), 0);
        EXPECT_EQ(run.runs_done(), 0);
        EXPECT_LT(run.share_done(), 0.9);
    }
    // While the rows are found: those of the complete stretch are the whole runs' rows.
    // (How far the stretch goes depends on how the threads were scheduled.)
    std::atomic<bool> stop{false};
    survey_run run(limits, 100, 65000, {}, survey_method::shared_path, pool, stop);
    stop_when(run, stop, [](const survey_run& r) { return r.runs_done() >= 500; });
    const std::int32_t stretch = run.complete_stretch();
    EXPECT_LE(stretch, run.runs_done());
    std::span<const seed_row> rows = run.rows(stretch);
    for (std::int32_t i = 0; i < stretch; i += std::max(1, stretch / 64))
        EXPECT_EQ(csv_row(rows[static_cast<std::size_t>(i)]),
                  csv_row(survey_seed(limits, 100 + i)));
    // Any seed's row, in the stretch or not, by the path.
    EXPECT_EQ(csv_row(run.row_of(7)), csv_row(survey_seed(limits, 7)));
}

}  // namespace
}  // namespace zetpa
