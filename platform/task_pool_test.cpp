// The pool of tasks: tasks that run out of memory on its threads are made again on the
// caller, and a want of memory there is the caller's; a pool without threads runs
// everything on the caller; a task may wait for work of its own on the same pool.

#include "platform/task_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <new>
#include <stdexcept>
#include <thread>
#include <vector>

namespace zetpa {
namespace {

TEST(TaskPool, ATaskShortOfMemoryOnItsThreadIsMadeAgainOnTheCaller) {
    const std::thread::id caller = std::this_thread::get_id();
    constexpr int count = 9;
    std::vector<int> results(count, 0);
    std::atomic<int> failures{0};
    task_pool pool(4);
    task_group group(pool);
    for (int i = 0; i < count; ++i)
        group.run([&, i] {
            // Every other task has no memory on any thread but the caller's.
            if (i % 2 == 1 && std::this_thread::get_id() != caller) {
                ++failures;
                throw std::bad_alloc();
            }
            results[static_cast<std::size_t>(i)] = i + 1;
        });
    group.wait();
    for (int i = 0; i < count; ++i) EXPECT_EQ(results[static_cast<std::size_t>(i)], i + 1) << i;
    // The caller may have run some of them itself, with no failure at all.
    EXPECT_LE(failures.load(), count / 2);
}

TEST(TaskPool, ATaskShortOfMemoryEverywhereThrowsOnTheCallerOnceAllHaveEnded) {
    std::atomic<int> ended{0};
    task_pool pool(4);
    task_group group(pool);
    for (int i = 0; i < 4; ++i)
        group.run([&ended] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            ++ended;
        });
    group.run([] { throw std::bad_alloc(); });
    EXPECT_THROW(group.wait(), std::bad_alloc);
    EXPECT_EQ(ended.load(), 4);
}

TEST(TaskPool, WithoutThreadsEveryTaskRunsOnTheCaller) {
    const std::thread::id caller = std::this_thread::get_id();
    task_pool pool(0);
    EXPECT_EQ(pool.threads(), 0);
    std::vector<std::thread::id> where(5);
    task_group group(pool);
    for (std::size_t i = 0; i < where.size(); ++i)
        group.run([&where, i] { where[i] = std::this_thread::get_id(); });
    // The caller cannot wait for threads that are not there: it runs the tasks itself.
    EXPECT_TRUE(group.wait_for(std::chrono::milliseconds(0)));
    for (std::thread::id id : where) EXPECT_EQ(id, caller);
    std::vector<int> done(100, 0);
    parallel_for(pool, done.size(), [&](std::size_t i) { done[i] = 1; });
    EXPECT_EQ(std::count(done.begin(), done.end(), 1), 100);
}

TEST(TaskPool, TasksWaitForWorkOfTheirOwnOnTheSamePool) {
    // Every thread of the pool is in a task that waits for jobs on the pool: the waiters
    // take their own jobs, so none waits for a thread that will never come.
    task_pool pool(3);
    std::vector<std::atomic<int>> done(6 * 50);
    task_group outer(pool);
    for (std::size_t t = 0; t < 6; ++t)
        outer.run([&, t] { parallel_for(pool, 50, [&](std::size_t i) { ++done[t * 50 + i]; }); });
    // Tasks may also hand more tasks to their own group while it is waited for.
    std::atomic<int> later{0};
    outer.run([&] { outer.run([&] { ++later; }); });
    outer.wait();
    for (const auto& d : done) EXPECT_EQ(d.load(), 1);
    EXPECT_EQ(later.load(), 1);
}

TEST(TaskPool, AFailingJobStopsTheOthersAndIsThrownOnceAllHaveEnded) {
    task_pool pool(4);
    std::atomic<int> running{0}, ran{0};
    bool overlapped_end = false;
    EXPECT_THROW(parallel_for(pool, 10000,
                              [&](std::size_t i) {
                                  ++running;
                                  ++ran;
                                  if (i == 10) {
                                      --running;
                                      throw std::runtime_error("job 10");
                                  }
                                  std::this_thread::sleep_for(std::chrono::microseconds(100));
                                  --running;
                              }),
                 std::runtime_error);
    overlapped_end = running.load() != 0;
    EXPECT_FALSE(overlapped_end);  // every job had ended when the failure came out
    EXPECT_LT(ran.load(), 10000);  // and the rest were never taken
}

}  // namespace
}  // namespace zetpa
