#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/task_pool.h"
#include "survey/seed_run.h"
#include "survey/shared_path.h"
#include "survey/survey_method.h"

namespace zetpa {

/// The spins that a lap of the generator's cycle holds, about: 2^32 draws, of which
/// 31941 in 32768 make a spin, less the class draws, about one a jackpot more.
inline constexpr double spins_per_lap = 4.165e9;

/// What walking the shared path costs, in laps' worth of spins spread over all threads:
/// the walk itself, one lap, and each seed's start and the look-ups, the closing of the
/// path and the memory it fills (measured: README, Performance).
inline constexpr double path_cost_in_laps = 4.0;

/// The spins a run at `limits` makes on average: the spin limit, or the spins of as many
/// jackpots as the jackpot limit asks for, at 121849/594 spins a jackpot in the long run,
/// whichever is fewer.
double expected_spins(const run_limits& limits);

/// The method for `seeds` runs at `limits` on `threads` threads, when the command line
/// leaves it to the survey: the shared path when the busiest thread of the direct survey
/// (which hands out the seeds in chunks) would make more spins than path_cost_in_laps
/// laps spread over all threads, else every run made whole.
survey_method method_for(const run_limits& limits, std::int32_t seeds, int threads);

/// The runs of a stretch of seeds, made as tasks of a pool by workers that take the seeds
/// in chunks, in seed order. Each run is made whole or not at all: a stop is honoured only
/// between runs, so every row that is done is the row of a complete run. With the shared
/// path, the workers first walk the path's stretches (a stop is then honoured between
/// stretches, and no row is done), the path is closed, and they then find each seed's row
/// from its start and the path.
class survey_run {
public:
    /// `stop` is looked at before every run and every stretch; nothing here sets it.
    /// `method` is direct or shared_path. The survey takes as many workers as `pool` has
    /// threads (one, run by wait(), for a pool without threads); the pool must outlive it.
    survey_run(const run_limits& limits, std::int32_t first_seed, std::int32_t seed_count,
               std::vector<std::int64_t> opening, survey_method method, task_pool& pool,
               const std::atomic<bool>& stop);
    survey_run(const survey_run&) = delete;
    survey_run& operator=(const survey_run&) = delete;

    /// Waits until every worker has ended or `timeout` has passed (longer while the path
    /// is closed, here, or while the work runs here for want of threads); true once they
    /// have all ended (every seed done, or a stop seen). The runs that a worker left when
    /// it ran out of memory are then made here; a std::bad_alloc from them is thrown here.
    bool wait(std::chrono::milliseconds timeout);

    /// The number of seeds from the first on, in seed order, whose runs are all done.
    std::int32_t complete_stretch();
    /// The number of runs done, in any order.
    std::int32_t runs_done() const { return done_count_.load(std::memory_order_relaxed); }
    /// The share of the survey's work done, 0 to 1: of the runs with every run made whole,
    /// of the path's spins and the seeds' starts with the shared path.
    double share_done() const;
    /// Whether the survey walks the shared path (and the share done counts its draws).
    bool walks_path() const { return path_ != nullptr; }
    /// Whether the survey walked the whole shared path and it did not close, so that every
    /// run is made whole instead (set on the thread that waits, before the rows are made).
    bool path_given_up() const { return path_given_up_; }
    /// Whether the path was given up for want of memory.
    bool path_short_of_memory() const { return path_ && path_->short_of_memory(); }

    /// The rows of the first `count` seeds, in seed order; only for a count up to the
    /// complete stretch.
    std::span<const seed_row> rows(std::int32_t count) const {
        return {rows_.get(), static_cast<std::size_t>(count)};
    }

    /// The row of any seed at the survey's limits, by the survey's method once its path
    /// is walked; after wait() has given true.
    seed_row row_of(std::int32_t seed) const;
    /// The same at other limits: the path is the same for any.
    seed_row row_at(const run_limits& limits, std::int32_t seed) const;

private:
    enum class phase { walking, rows, ended };
    void walk_path();  // a worker's task while the path is walked
    void make_rows();  // a worker's task once it is closed, or with every run made whole
    void start_rows();
    void make_rows_left();
    void make_row(std::int32_t i);

    run_limits limits_;
    std::int32_t first_seed_;
    std::int32_t seed_count_;
    std::vector<std::int64_t> opening_;
    const std::atomic<bool>& stop_;
    task_pool& pool_;
    int workers_;

    // Room for a row per seed, left unwritten: each page of it is first touched by the
    // worker that writes a row there, not by the thread that starts the survey (65536
    // rows are 5 MiB).
    struct free_rows {
        std::size_t count;
        void operator()(seed_row* rows) const {
            std::allocator<seed_row>().deallocate(rows, count);
        }
    };
    std::unique_ptr<seed_row[], free_rows> rows_;
    std::unique_ptr<std::atomic<bool>[]> done_;  // set, with release, once a row is written
    std::atomic<std::int32_t> next_chunk_{0};
    std::atomic<std::int32_t> done_count_{0};
    std::int32_t stretch_ = 0;
    std::atomic<bool> worker_failed_{false};  // a worker ran out of memory and left runs undone

    // With the shared path only.
    std::unique_ptr<shared_path> path_;
    std::atomic<int> next_path_stretch_{0};
    bool path_closed_ = false;  // set before the rows' workers are handed out
    bool path_given_up_ = false;

    phase phase_;
    task_group workers_group_;  // last: its tasks end before the rest goes
};

/// The number of threads that `--threads` asks for, 0 meaning one per core the process may
/// use; never more than there are chunks of seeds (or, with the shared path, stretches of
/// the path, if those are more).
int thread_count(std::int32_t asked, std::int32_t seeds, survey_method method);

}  // namespace zetpa
