#include "survey/survey_run.h"

#include <algorithm>
#include <system_error>

#include "platform/process.h"
#include "platform/system.h"

namespace zetpa {
namespace {

// Small enough that an interrupted survey keeps nearly every run it made in its stretch,
// large enough that taking a chunk costs nothing next to its runs.
constexpr std::int32_t chunk_seeds = 16;

}  // namespace

survey_run::survey_run(const run_limits& limits, std::int32_t first_seed, std::int32_t seed_count,
                       std::vector<std::int64_t> opening, int threads,
                       const std::atomic<bool>& stop)
    : limits_(limits),
      first_seed_(first_seed),
      seed_count_(seed_count),
      opening_(std::move(opening)),
      stop_(stop),
      rows_(static_cast<std::size_t>(seed_count)),
      done_(new std::atomic<bool>[static_cast<std::size_t>(seed_count)]) {
    for (std::int32_t i = 0; i < seed_count; ++i) done_[static_cast<std::size_t>(i)] = false;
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

void survey_run::work() {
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
            rows_[at] = survey_seed(limits_, first_seed_ + i, opening_);
            done_[at].store(true, std::memory_order_release);
            done_count_.fetch_add(1, std::memory_order_relaxed);
        }
        if (stopped) break;
    }
    std::lock_guard lock(mutex_);
    if (--threads_running_ == 0) ended_.notify_all();
}

bool survey_run::wait(std::chrono::milliseconds timeout) {
    {
        std::unique_lock lock(mutex_);
        if (!ended_.wait_for(lock, timeout, [this] { return threads_running_ == 0; })) return false;
    }
    // Their stacks go back to the system now, for whatever comes after the runs.
    for (std::thread& t : threads_)
        if (t.joinable()) t.join();
    return true;
}

std::int32_t survey_run::complete_stretch() {
    while (stretch_ < seed_count_ &&
           done_[static_cast<std::size_t>(stretch_)].load(std::memory_order_acquire))
        ++stretch_;
    return stretch_;
}

int thread_count(std::int32_t asked, std::int32_t seeds) {
    std::int32_t n = asked;
    if (n <= 0) n = processors_available();
    // A thread beyond one for each chunk would find no work.
    std::int32_t chunks = (std::max(seeds, 1) + chunk_seeds - 1) / chunk_seeds;
    return static_cast<int>(std::min(n, chunks));
}

}  // namespace zetpa
