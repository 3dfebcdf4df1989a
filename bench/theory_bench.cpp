// The survey's theory at a few limits, on one core: what it adds to a survey's time, all
// of it and part by part (the parts can run side by side).
// (--benchmark_repetitions=5 --benchmark_report_aggregates_only=true gives medians.)

#include <benchmark/benchmark.h>

#include <cstdint>

#include "platform/task_pool.h"
#include "theory/theory.h"

namespace zetpa {
namespace {

run_limits limits_of(const benchmark::State& state) {
    return {static_cast<std::int32_t>(state.range(0)), static_cast<std::int32_t>(state.range(1))};
}

void theory(benchmark::State& state) {
    const run_limits limits = limits_of(state);
    for (auto _ : state) {
        survey_theory t = theory_at(limits);
        benchmark::DoNotOptimize(t);
    }
}
// The default survey, the largest spin limit, the longest run of the exact recursions,
// jackpot limits, and both limits: where both can end a run (near the mean at the
// largest spin limit) and where one limit never can.
BENCHMARK(theory)
    ->Args({100000, -1})
    ->Args({2147483647, -1})
    ->Args({11999, -1})
    ->Args({0, 500})
    ->Args({0, 2147483647})
    ->Args({100000, 480})
    ->Args({2147483647, 10470000})
    ->Args({2147483647, 20000000})
    ->Args({2147483647, 2147483647})
    ->Unit(benchmark::kMillisecond);

// The theory with its parts side by side on a pool of threads and their long loops spread
// over it, as the survey works it out: the third argument is the pool's threads.
void theory_on_pool(benchmark::State& state) {
    const run_limits limits = limits_of(state);
    task_pool pool(static_cast<int>(state.range(2)));
    const theory_spread spread(
        [&pool](std::size_t n, const theory_spread::step& step) { parallel_for(pool, n, step); });
    for (auto _ : state) {
        const theory_plan plan = plan_theory(limits);
        survey_theory t;
        task_group parts(pool);
        for (theory_part part : all_theory_parts)
            parts.run([&, part] { work_out(plan, part, t, {}, spread); });
        parts.wait();
        benchmark::DoNotOptimize(t);
    }
}
BENCHMARK(theory_on_pool)
    ->ArgsProduct({{100000}, {-1}, {1, 2, 4, 8, 15}})
    ->Args({0, 500, 15})
    ->Args({100000, 480, 15})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void theory_part(benchmark::State& state) {
    const theory_plan plan = plan_theory(limits_of(state));
    const auto part = all_theory_parts[static_cast<std::size_t>(state.range(2))];
    for (auto _ : state) {
        survey_theory t;
        work_out(plan, part, t);
        benchmark::DoNotOptimize(t);
    }
}
// Each part at the default limits, and where the theory takes longest: the part that
// takes longest is the least time that the parts side by side can take.
BENCHMARK(theory_part)
    ->ArgsProduct({{100000}, {-1}, {0, 1, 2, 3, 4}})
    ->ArgsProduct({{2147483647}, {-1, 10470000}, {0, 1, 2, 3, 4}})
    ->ArgsProduct({{0}, {2147483647}, {0, 1, 2, 3, 4}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zetpa
