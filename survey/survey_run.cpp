#include "survey/survey_run.h"

#include <algorithm>
#include <limits>
#include <new>
#include <system_error>

#include "platform/process.h"
#include "platform/system.h"

namespace zetpa {
namespace {

// Small enough that an interrupted survey keeps nearly every run it made in its stretch,
// large enough that taking a chunk costs nothing next to its runs.
constexpr std::int32_t chunk_seeds = 16;

// Spins per jackpot in the long run: (4/9)(1183/3) + (5/9)(1183/22).
constexpr double spins_per_jackpot = 121849.0 / 594.0;

// What a seed's row costs after the path is walked, in spins walked: its start, up to
// where it meets the path, and the look-ups (measured).
constexpr double spins_per_seed_start = 10000;

}  // namespace

double expected_spins(const run_limits& limits) {
    double spins = std::numeric_limits<double>::infinity();
    if (limits.spin_limit > 0) spins = limits.spin_limit;
    if (limits.jackpot_limit >= 0)
        spins = std::min(spins, std::max(1.0, limits.jackpot_limit * spins_per_jackpot));
    return spins;
}

survey_method method_for(const run_limits& limits, std::int32_t seeds, int threads) {
    // A jackpot limit of 0 can end a run before its first spin is walked: not the path's.
    if (limits.jackpot_limit == 0) return survey_method::direct;
    threads = std::max(threads, 1);
    const std::int64_t chunks = (std::max(seeds, 1) + chunk_seeds - 1) / chunk_seeds;
    const std::int64_t busiest_runs =
        std::min<std::int64_t>(seeds, (chunks + threads - 1) / threads * chunk_seeds);
    return static_cast<double>(busiest_runs) * expected_spins(limits) >
                   path_cost_in_laps * spins_per_lap / threads
               ? survey_method::shared_path
               : survey_method::direct;
}

survey_run::survey_run(const run_limits& limits, std::int32_t first_seed, std::int32_t seed_count,
                       std::vector<std::int64_t> opening, survey_method method, int threads,
                       const std::atomic<bool>& stop)
    : limits_(limits),
      first_seed_(first_seed),
      seed_count_(seed_count),
      opening_(std::move(opening)),
      stop_(stop),
      threads_wanted_(threads),
      rows_(static_cast<std::size_t>(seed_count)),
      done_(new std::atomic<bool>[static_cast<std::size_t>(seed_count)]) {
    for (std::int32_t i = 0; i < seed_count; ++i) done_[static_cast<std::size_t>(i)] = false;
    if (method == survey_method::shared_path && limits.jackpot_limit != 0)
        path_ = std::make_unique<shared_path>();
    threads_.reserve(static_cast<std::size_t>(threads));
    bool started;
    {
        // Held until every thread is counted, so that none can end before it is.
        std::lock_guard lock(mutex_);
        // The workers leave the interrupt signals to the main thread.
        with_interrupts_blocked([&] {
            for (int i = 0; i < threads; ++i) {
                try {
                    threads_.emplace_back([this] { work(); });
                } catch (const std::system_error&) {
                    break;  // the system has no more threads: the ones started share the work
                } catch (const std::bad_alloc&) {
                    break;  // nor the memory to start another
                }
                ++threads_running_;
            }
        });
        started = threads_running_ > 0;
        if (!started) threads_running_ = 1;
    }
    // Not even one thread: the runs are made here, before the constructor returns.
    if (!started) work();
}

survey_run::~survey_run() {
    for (std::thread& t : threads_)
        if (t.joinable()) t.join();
}

// Each thread takes the next stretch until none is left; the one that walked the last
// closes the path while the others wait for it.
void survey_run::walk_path() {
    const int stretches = path_->stretches();
    for (;;) {
        if (stop_.load(std::memory_order_relaxed)) break;
        const int i = next_path_stretch_.fetch_add(1, std::memory_order_relaxed);
        if (i >= stretches) break;
        path_->walk_stretch(i);
        if (path_stretches_walked_.fetch_add(1, std::memory_order_acq_rel) + 1 == stretches) {
            const bool linked = path_->link(threads_wanted_);
            std::lock_guard lock(mutex_);
            path_state_ = linked ? path_state::linked : path_state::unlinked;
            path_closed_.notify_all();
        }
    }
    // A signal handler cannot wake the others: they look at the stop now and then.
    std::unique_lock lock(mutex_);
    while (path_state_ == path_state::walking && !stop_.load(std::memory_order_relaxed))
        path_closed_.wait_for(lock, std::chrono::milliseconds(20));
}

// A worker that runs out of memory ends here, not the process: the path, if still being
// walked, is given up (its stretches would wait for it forever), and the runs it leaves
// are made on the main thread by wait().
void survey_run::work() {
    try {
        if (path_) walk_path();
        make_rows();
    } catch (const std::bad_alloc&) {
        std::lock_guard lock(mutex_);
        worker_failed_ = true;
        if (path_state_ == path_state::walking) {
            path_state_ = path_state::unlinked;
            path_closed_.notify_all();
        }
    }
    std::lock_guard lock(mutex_);
    if (--threads_running_ == 0) ended_.notify_all();
}

void survey_run::make_rows() {
    for (;;) {
        std::int32_t begin = next_chunk_.fetch_add(chunk_seeds, std::memory_order_relaxed);
        if (begin >= seed_count_) break;
        std::int32_t end = std::min(begin + chunk_seeds, seed_count_);
        bool stopped = false;
        for (std::int32_t i = begin; i < end; ++i) {
            if (stop_.load(std::memory_order_relaxed)) {
                stopped = true;
                break;
            }
            auto at = static_cast<std::size_t>(i);
            rows_[at] = path_ready() ? path_->row(limits_, first_seed_ + i, opening_)
                                     : survey_seed(limits_, first_seed_ + i, opening_);
            done_[at].store(true, std::memory_order_release);
            done_count_.fetch_add(1, std::memory_order_relaxed);
        }
        if (stopped) break;
    }
}

bool survey_run::wait(std::chrono::milliseconds timeout) {
    {
        std::unique_lock lock(mutex_);
        if (!ended_.wait_for(lock, timeout, [this] { return threads_running_ == 0; })) return false;
    }
    // Their stacks go back to the system now, for whatever comes after the runs.
    for (std::thread& t : threads_)
        if (t.joinable()) t.join();
    // The runs that a worker short of memory left, here on one thread, with the others'
    // memory back; a want of memory here is the caller's.
    if (worker_failed_) {
        worker_failed_ = false;
        for (std::int32_t i = 0; i < seed_count_; ++i) {
            auto at = static_cast<std::size_t>(i);
            if (done_[at].load(std::memory_order_acquire)) continue;
            if (stop_.load(std::memory_order_relaxed)) break;
            rows_[at] = row_of(first_seed_ + i);
            done_[at].store(true, std::memory_order_release);
            done_count_.fetch_add(1, std::memory_order_relaxed);
        }
    }
    return true;
}

std::int32_t survey_run::complete_stretch() {
    while (stretch_ < seed_count_ &&
           done_[static_cast<std::size_t>(stretch_)].load(std::memory_order_acquire))
        ++stretch_;
    return stretch_;
}

double survey_run::share_done() const {
    const double seeds = std::max(seed_count_, 1), runs = runs_done();
    if (!path_) return runs / seeds;
    const double walk = static_cast<double>(path_->spins_to_walk());
    return (static_cast<double>(path_->spins_walked()) + runs * spins_per_seed_start) /
           (walk + seeds * spins_per_seed_start);
}

seed_row survey_run::row_of(std::int32_t seed) const {
    return path_ready() ? path_->row(limits_, seed, opening_)
                        : survey_seed(limits_, seed, opening_);
}

seed_row survey_run::row_at(const run_limits& limits, std::int32_t seed) const {
    return path_ready() ? path_->row(limits, seed) : survey_seed(limits, seed);
}

int thread_count(std::int32_t asked, std::int32_t seeds, survey_method method) {
    std::int32_t n = asked;
    if (n <= 0) n = processors_available();
    // A thread beyond one for each chunk would find no work, nor with the shared path one
    // beyond one for each of its stretches or chunks, whichever are more.
    std::int32_t chunks = (std::max(seeds, 1) + chunk_seeds - 1) / chunk_seeds;
    if (method == survey_method::shared_path)
        return static_cast<int>(std::min(n, std::max(chunks, shared_path::default_stretches)));
    return static_cast<int>(std::min(n, chunks));
}

}  // namespace zetpa
