#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <system_error>
#include <thread>
#include <vector>

namespace zetpa {

/// Calls `job(i)` for every i from 0 to count - 1, on up to `threads` threads (this one
/// among them), each taking the next i until none is left; returns when all are done.
/// Where the system has no more threads, the ones it gave do all the work.
template <class function>
void parallel_for(int threads, std::size_t count, const function& job) {
    std::atomic<std::size_t> next{0};
    auto take = [&] {
        for (std::size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < count;) job(i);
    };
    std::vector<std::thread> helpers;
    const auto wanted =
        std::min<std::size_t>(static_cast<std::size_t>(std::max(threads, 1)), count);
    for (std::size_t t = 1; t < wanted; ++t) {
        try {
            helpers.emplace_back(take);
        } catch (const std::system_error&) {
            break;
        }
    }
    take();
    for (std::thread& h : helpers) h.join();
}

}  // namespace zetpa
