#include "survey/survey_run.h"

#include <algorithm>
#include <limits>
#include <new>

#include "platform/system.h"
#include "sim/odds.h"

namespace zetpa {
namespace {

// Small enough that an interrupted survey keeps nearly every run it made in its stretch,
// large enough that taking a chunk costs nothing next to its runs.
constexpr std::int32_t chunk_seeds = 16;

// Spins per jackpot in the long run: (4/9)(1183/3) + (5/9)(1183/22).
constexpr double spins_per_jackpot = odds::mean_spins_per_jackpot;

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
                       std::vector<std::int64_t> opening, survey_method method, task_pool& pool,
                       const std::atomic<bool>& stop)
    : limits_(limits),
      first_seed_(first_seed),
      seed_count_(seed_count),
      opening_(std::move(opening)),
      stop_(stop),
      pool_(pool),
      workers_(std::max(pool.threads(), 1)),
      rows_(std::allocator<seed_row>().allocate(static_cast<std::size_t>(seed_count)),
            free_rows{static_cast<std::size_t>(seed_count)}),
      done_(new std::atomic<bool>[static_cast<std::size_t>(seed_count)]),
      phase_(phase::rows),
      workers_group_(pool) {
    for (std::int32_t i = 0; i < seed_count; ++i) done_[static_cast<std::size_t>(i)] = false;
    if (method == survey_method::shared_path && limits.jackpot_limit != 0)
        path_ = std::make_unique<shared_path>();
    if (!path_) {
        start_rows();
        return;
    }
    phase_ = phase::walking;
    for (int i = 0; i < workers_; ++i) workers_group_.run([this] { walk_path(); });
}

// Each worker takes the next stretch until none is left (or a stop is seen). A want of
// memory in a stretch is the stretch's own: the path will not close.
void survey_run::walk_path() {
    const int stretches = path_->stretches();
    while (!stop_.load(std::memory_order_relaxed)) {
        const int i = next_path_stretch_.fetch_add(1, std::memory_order_relaxed);
        if (i >= stretches) break;
        path_->walk_stretch(i);
    }
}

void survey_run::start_rows() {
    for (int i = 0; i < workers_; ++i) workers_group_.run([this] { make_rows(); });
}

// A worker that runs out of memory ends here, not the process: the runs it leaves are made
// by wait(), on the thread that waits.
void survey_run::make_rows() {
    try {
        for (;;) {
            const std::int32_t begin =
                next_chunk_.fetch_add(chunk_seeds, std::memory_order_relaxed);
            if (begin >= seed_count_) return;
            const std::int32_t end = std::min(begin + chunk_seeds, seed_count_);
            for (std::int32_t i = begin; i < end; ++i) {
                if (stop_.load(std::memory_order_relaxed)) return;
                make_row(i);
            }
        }
    } catch (const std::bad_alloc&) {
        worker_failed_.store(true, std::memory_order_relaxed);
    }
}

bool survey_run::wait(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    auto left = [&deadline] {
        return std::max(std::chrono::duration_cast<std::chrono::milliseconds>(
                            deadline - std::chrono::steady_clock::now()),
                        std::chrono::milliseconds(0));
    };
    if (phase_ == phase::walking) {
        if (!workers_group_.wait_for(timeout)) return false;
        // Every stretch walked, unless a stop came first: the path is closed here, its
        // memory taken by this thread, on the pool's threads, which the walk has left.
        if (path_->spins_walked() == path_->spins_to_walk()) {
            path_closed_ = path_->close(pool_);
            path_given_up_ = !path_closed_;
        }
        phase_ = phase::rows;
        start_rows();
    }
    if (phase_ == phase::rows) {
        if (!workers_group_.wait_for(left())) return false;
        phase_ = phase::ended;
        make_rows_left();
    }
    return true;
}

// The runs that a worker short of memory left, here on one thread, with the others'
// memory back; a want of memory here is the caller's.
void survey_run::make_rows_left() {
    if (!worker_failed_.exchange(false)) return;
    for (std::int32_t i = 0; i < seed_count_; ++i) {
        const auto at = static_cast<std::size_t>(i);
        if (done_[at].load(std::memory_order_acquire)) continue;
        if (stop_.load(std::memory_order_relaxed)) break;
        make_row(i);
    }
}

void survey_run::make_row(std::int32_t i) {
    const auto at = static_cast<std::size_t>(i);
    std::construct_at(&rows_[at], row_of(first_seed_ + i));
    done_[at].store(true, std::memory_order_release);
    done_count_.fetch_add(1, std::memory_order_relaxed);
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
    return path_closed_ ? path_->row(limits_, seed, opening_)
                        : survey_seed(limits_, seed, opening_);
}

seed_row survey_run::row_at(const run_limits& limits, std::int32_t seed) const {
    return path_closed_ ? path_->row(limits, seed) : survey_seed(limits, seed);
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
