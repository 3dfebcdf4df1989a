// Tasks side by side that run out of memory on their own threads: the process goes on,
// each such task is made again on the calling thread, and a want of memory there is the
// caller's.

#include "platform/side_by_side.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <new>
#include <thread>
#include <vector>

namespace zetpa {
namespace {

TEST(SideBySide, ATaskShortOfMemoryOnItsThreadIsMadeAgainOnTheCaller) {
    const std::thread::id caller = std::this_thread::get_id();
    constexpr int count = 9;
    std::vector<int> results(count, 0);
    std::atomic<int> failures{0};
    std::vector<std::function<void()>> tasks;
    for (int i = 0; i < count; ++i)
        tasks.emplace_back([&, i] {
            // Every other task has no memory on any thread but the caller's.
            if (i % 2 == 1 && std::this_thread::get_id() != caller) {
                ++failures;
                throw std::bad_alloc();
            }
            results[static_cast<std::size_t>(i)] = i + 1;
        });
    run_side_by_side(tasks);
    for (int i = 0; i < count; ++i) EXPECT_EQ(results[static_cast<std::size_t>(i)], i + 1) << i;
    // The platform may have run them all on the caller's thread, with no failure at all.
    EXPECT_LE(failures.load(), count / 2);
}

TEST(SideBySide, ATaskShortOfMemoryEverywhereThrowsOnTheCallerOnceAllHaveEnded) {
    std::atomic<int> ended{0};
    std::vector<std::function<void()>> tasks;
    for (int i = 0; i < 4; ++i)
        tasks.emplace_back([&ended] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            ++ended;
        });
    tasks.emplace_back([] { throw std::bad_alloc(); });
    EXPECT_THROW(run_side_by_side(tasks), std::bad_alloc);
    EXPECT_EQ(ended.load(), 4);
}

}  // namespace
}  // namespace zetpa
