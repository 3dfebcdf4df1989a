#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "survey/seed_run.h"

namespace zetpa {

/// The runs of a stretch of seeds, made by a pool of threads that take the seeds in
/// chunks, in seed order. Each run is made whole or not at all: a stop is honoured only
/// between runs, so every row that is done is the row of a complete run.
class survey_run {
public:
    /// `stop` is looked at before every run; nothing here sets it.
    survey_run(const run_limits& limits, std::int32_t first_seed, std::int32_t seed_count,
               std::vector<std::int64_t> opening, int threads, const std::atomic<bool>& stop);
    ~survey_run();
    survey_run(const survey_run&) = delete;
    survey_run& operator=(const survey_run&) = delete;

    /// Waits until every thread has ended or `timeout` has passed; true once they have all
    /// ended (every seed done, or a stop seen), and then joined.
    bool wait(std::chrono::milliseconds timeout);

    /// The number of seeds from the first on, in seed order, whose runs are all done.
    std::int32_t complete_stretch();
    /// The number of runs done, in any order.
    std::int32_t runs_done() const { return done_count_.load(std::memory_order_relaxed); }

    /// The rows of the first `count` seeds, in seed order; only for a count up to the
    /// complete stretch.
    std::span<const seed_row> rows(std::int32_t count) const {
        return {rows_.data(), static_cast<std::size_t>(count)};
    }

private:
    void work();

    run_limits limits_;
    std::int32_t first_seed_;
    std::int32_t seed_count_;
    std::vector<std::int64_t> opening_;
    const std::atomic<bool>& stop_;

    std::vector<seed_row> rows_;
    std::unique_ptr<std::atomic<bool>[]> done_;  // set, with release, once a row is written
    std::atomic<std::int32_t> next_chunk_{0};
    std::atomic<std::int32_t> done_count_{0};
    std::int32_t stretch_ = 0;

    std::mutex mutex_;
    std::condition_variable ended_;
    int threads_running_ = 0;
    std::vector<std::thread> threads_;
};

/// The number of threads that `--threads` asks for, 0 meaning one per core the process may
/// use; never more than there are seeds.
int thread_count(std::int32_t asked, std::int32_t seeds);

}  // namespace zetpa
