// The spin core against the plain loop: whole runs without output, and scans alone.
// CPU time is what counts; the machine may be shared, so compare ratios within one run
// (--benchmark_repetitions=5 --benchmark_report_aggregates_only=true gives medians).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "platform/text_stream.h"
#include "report/console_report.h"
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

void plain_run(benchmark::State& state) { run_seed_one(state, simulate_run_plain); }
BENCHMARK(plain_run)->Unit(benchmark::kMillisecond);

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
        text_stream out(fd, text_stream::buffering::blocks),
            err(fd, text_stream::buffering::blocks);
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

// The classification alone: 1000 batches of 4096 draws in a row, as a run fills them.
void batch_fill(benchmark::State& state, const scan_path& path) {
    constexpr int batches = 1000;
    batch_masks batch;
    for (auto _ : state) {
        path.code->fill_batch(1, batches - 1, batch);
        benchmark::DoNotOptimize(batch);
    }
    state.SetItemsProcessed(state.iterations() * batches * batch_blocks * block_draws);
}

// A benchmark of each kind for each path of the table that this processor can run.
const bool registered = [] {
    for (const scan_path& path : scan_paths()) {
        if (!path.available()) continue;
        const auto add = [&path](const char* kind, auto benchmark) {
            return benchmark::RegisterBenchmark((kind + std::string("/") + path.name).c_str(),
                                                benchmark);
        };
        const auto run = [&path](const run_limits& l, random_source& rng, run_events& e) {
            path.run(l, rng, e);
        };
        const auto fast = [run](benchmark::State& s) { run_seed_one(s, run); };
        const auto console = [run](benchmark::State& s) { brief_report_run(s, run); };
        const auto fill = [&path](benchmark::State& s) { batch_fill(s, path); };
        add("fast_run", fast)->Unit(benchmark::kMillisecond);
        add("console_run", console)->Unit(benchmark::kMillisecond);
        if (path.has_lanes()) add("batch_fill", fill)->Unit(benchmark::kMicrosecond);
    }
    return true;
}();

}  // namespace
}  // namespace zetpa
