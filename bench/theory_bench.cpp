// The survey's theory at a few limits, on one core: what it adds to a survey's time.
// (--benchmark_repetitions=5 --benchmark_report_aggregates_only=true gives medians.)

#include <benchmark/benchmark.h>

#include <cstdint>

#include "theory/theory.h"

namespace zetpa {
namespace {

void theory(benchmark::State& state) {
    run_limits limits{static_cast<std::int32_t>(state.range(0)),
                      static_cast<std::int32_t>(state.range(1))};
    for (auto _ : state) {
        survey_theory t = theory_at(limits);
        benchmark::DoNotOptimize(t);
    }
}
// The default survey, the largest spin limit, the longest run of the exact recursions,
// and a jackpot limit.
BENCHMARK(theory)
    ->Args({100000, -1})
    ->Args({2147483647, -1})
    ->Args({11999, -1})
    ->Args({0, 500})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zetpa
