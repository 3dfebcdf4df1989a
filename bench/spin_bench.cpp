// The spin core against the plain loop: whole runs without output, and scans alone.
// CPU time is what counts; the machine may be shared, so compare ratios within one run
// (--benchmark_repetitions=5 --benchmark_report_aggregates_only=true gives medians).

#include <benchmark/benchmark.h>

#include <cstdint>

#include <fcntl.h>
#include <unistd.h>

#include "report/console_report.h"
#include "report/text_stream.h"
#include "sim/random_source.h"
#include "sim/run.h"
#include "sim/spin_scan.h"
#include "test_support/plain_run.h"

namespace zetpa {
namespace {

// Events that only keep the run from being optimised away.
class quiet_events : public run_events {
public:
    std::int64_t seen = 0;
    void run_started(const run_totals&) override {}
    void jackpot_drawn(const run_totals& t) override { seen += t.dry_spins; }
    void jackpot_settled(const run_totals&) override {}
    void run_finished(run_totals& t) override { seen += t.spins; }
};

constexpr std::int32_t run_spins = 20000000;

template <class run_function>
void run_seed_one(benchmark::State& state, run_function run) {
    run_limits limits;
    limits.spin_limit = run_spins;
    for (auto _ : state) {
        random_source rng;
        rng.seed_random(1);
        quiet_events events;
        run(limits, rng, events);
        benchmark::DoNotOptimize(events.seen);
    }
    state.SetItemsProcessed(state.iterations() * run_spins);
}

/// simulate_run on `path`, as a run function for the harnesses.
auto run_on(scan_path path) {
    return [path](const run_limits& o, random_source& rng, run_events& e) {
        simulate_run(o, rng, e, path);
    };
}

void plain_run(benchmark::State& state) { run_seed_one(state, simulate_run_plain); }
BENCHMARK(plain_run)->Unit(benchmark::kMillisecond);

void fast_run(benchmark::State& state, scan_path path) {
    if (!scan_path_available(path)) return state.SkipWithError("path not available here");
    run_seed_one(state, run_on(path));
}
BENCHMARK_CAPTURE(fast_run, portable, scan_path::portable)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(fast_run, avx2, scan_path::avx2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(fast_run, avx512, scan_path::avx512)->Unit(benchmark::kMillisecond);

// Runs with the brief report printed to /dev/null, as the program makes them: the part
// of the whole-process comparison that depends on the spin loop.
template <class run_function>
void brief_report_run(benchmark::State& state, run_function run) {
    run_limits limits;
    limits.spin_limit = run_spins;
    report_layout layout;
    layout.brief = layout.report = true;
    const int fd = ::open("/dev/null", O_WRONLY);
    for (auto _ : state) {
        text_stream out(fd, text_stream::buffering::blocks), err(fd, text_stream::buffering::blocks);
        random_source rng;
        rng.seed_random(1);
        console_report report(layout, out, out, err);
        run(limits, rng, report);
        out.flush();
        err.flush();
    }
    ::close(fd);
    state.SetItemsProcessed(state.iterations() * run_spins);
}

void console_plain_run(benchmark::State& state) { brief_report_run(state, simulate_run_plain); }
BENCHMARK(console_plain_run)->Unit(benchmark::kMillisecond);

void console_run(benchmark::State& state, scan_path path) {
    if (!scan_path_available(path)) return state.SkipWithError("path not available here");
    brief_report_run(state, run_on(path));
}
BENCHMARK_CAPTURE(console_run, avx2, scan_path::avx2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(console_run, avx512, scan_path::avx512)->Unit(benchmark::kMillisecond);

// Stretches alone, at the normal and the kakuhen threshold: from each end state the next.
void scan(benchmark::State& state, scan_path path) {
    if (!scan_path_available(path)) return state.SkipWithError("path not available here");
    const auto threshold = static_cast<std::int32_t>(state.range(0));
    std::uint32_t generator = 1;
    std::uint64_t spins = 0;
    for (auto _ : state) {
        scan_result r = scan_spins(path, generator, threshold, 1 << 18);
        generator = r.state * random_source::multiplier + random_source::increment;
        spins += r.spins;
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(spins));
}
BENCHMARK_CAPTURE(scan, portable, scan_path::portable)->Arg(normal_threshold)->Arg(kakuhen_threshold);
BENCHMARK_CAPTURE(scan, avx2, scan_path::avx2)->Arg(0)->Arg(normal_threshold)->Arg(kakuhen_threshold);
BENCHMARK_CAPTURE(scan, avx512, scan_path::avx512)->Arg(normal_threshold)->Arg(kakuhen_threshold);

}  // namespace
}  // namespace zetpa
