#pragma once

// Work side by side: one pool of threads, started once by whoever runs the survey, to
// which every part of it hands its tasks (the runs, the theory, the summary's figures).
// The threads are started in task_pool_threads.cpp; the browser's module has none
// (task_pool_web.cpp), and there every task runs on the thread that waits for it.

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

namespace zetpa {

class task_group;

/// Threads that take tasks in the order they were handed over. They start with the
/// interrupt signals blocked, so that the main thread takes them all.
class task_pool {
public:
    /// Starts up to `threads` threads (none for 0 or below). Where the system gives fewer
    /// (no thread left, or no memory for one), or a limit on the address space leaves
    /// room for fewer (system.h), the pool has those, and with none every task runs on
    /// the thread that waits for it.
    explicit task_pool(int threads);
    /// Waits for the threads to end; every group must have been waited for by then.
    ~task_pool();
    task_pool(const task_pool&) = delete;
    task_pool& operator=(const task_pool&) = delete;

    /// The threads started.
    int threads() const { return static_cast<int>(threads_.size()); }

private:
    friend class task_group;
    struct node {
        std::function<void()> task;
        task_group* group;
        node* next = nullptr;
    };

    void start(int threads);  // one half per platform
    void serve();             // a pool thread's loop
    // The first task of `group`, or of any group for none, taken off the queue; null when
    // there is none. Under mutex_.
    node* take(const task_group* group);
    void run_on_pool_thread(node* n);

    std::mutex mutex_;
    std::condition_variable work_;
    node* head_ = nullptr;
    node* tail_ = nullptr;
    bool ending_ = false;
    std::vector<std::thread> threads_;
};

/// Tasks handed to a pool and waited for together. A task may hand more tasks to the
/// group it belongs to, or wait for a group of its own.
class task_group {
public:
    explicit task_group(task_pool& pool) : pool_(pool) {}
    /// Waits for the tasks still under way; what they throw is dropped.
    ~task_group();
    task_group(const task_group&) = delete;
    task_group& operator=(const task_group&) = delete;

    /// Hands `task` to the pool. A task that runs out of memory (std::bad_alloc) on a pool
    /// thread is made again on the thread that waits, once the others have ended: each
    /// must be one that can be made again from the start.
    void run(std::function<void()> task);

    /// Returns once every task of the group has ended, having run here those that no pool
    /// thread had begun and made again here those short of memory on a pool thread; then
    /// throws what the first failing task threw.
    void wait();

    /// wait() for at most `timeout` (longer when the tasks run here): false while tasks
    /// are still under way. The tasks that no thread has begun run here only when the
    /// pool has no thread at all.
    bool wait_for(std::chrono::milliseconds timeout);

private:
    friend class task_pool;
    // Under the pool's mutex: a task of the group has ended.
    void ended(task_pool::node* n, std::exception_ptr failure, bool short_of_memory);
    void run_here(task_pool::node* n);
    void finish();  // the tasks short of memory made again, the first failure thrown

    task_pool& pool_;
    std::condition_variable ended_;
    std::size_t pending_ = 0;                     // handed over and not yet ended
    task_pool::node* short_of_memory_ = nullptr;  // to be made again by the waiter
    std::exception_ptr failure_;
};

/// Calls `job(i)` for every i from 0 to count - 1 on the pool's threads and this one,
/// each taking the next i until none is left, and returns when all are done. A job that
/// throws stops the others taking more; the first exception is thrown here once all have
/// ended. One short of memory on a pool thread is made again here, as in a task_group.
template <class function>
void parallel_for(task_pool& pool, std::size_t count, const function& job) {
    struct shared {
        std::mutex mutex;
        std::size_t next = 0;
        std::vector<std::size_t> short_of_memory;
    } s;
    s.short_of_memory.reserve(count);
    // Each taker notes the jobs that ran out of memory where it ran them, and the caller
    // makes them again; a failure of any other kind ends the taking.
    auto take = [&s, count, &job](bool on_caller) {
        for (;;) {
            std::size_t i;
            {
                std::lock_guard lock(s.mutex);
                if (s.next >= count) return;
                i = s.next++;
            }
            try {
                job(i);
            } catch (const std::bad_alloc&) {
                if (on_caller) throw;
                std::lock_guard lock(s.mutex);
                s.short_of_memory.push_back(i);
            } catch (...) {
                std::lock_guard lock(s.mutex);
                s.next = count;
                throw;
            }
        }
    };
    task_group helpers(pool);
    const std::size_t wanted =
        std::min<std::size_t>(static_cast<std::size_t>(pool.threads()), count);
    std::exception_ptr failure;
    try {
        for (std::size_t t = 1; t < wanted; ++t) helpers.run([&take] { take(false); });
        take(true);
    } catch (...) {
        failure = std::current_exception();
        std::lock_guard lock(s.mutex);
        s.next = count;
    }
    try {
        helpers.wait();
    } catch (...) {
        if (!failure) failure = std::current_exception();
    }
    if (failure) std::rethrow_exception(failure);
    for (std::size_t i : s.short_of_memory) job(i);
}

}  // namespace zetpa
