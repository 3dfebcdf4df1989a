#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace zetpa {

/// Calls `job(i)` for every i from 0 to count - 1, on up to `threads` threads (this one
/// among them), each taking the next i until none is left; returns when all are done.
/// Where the system has no more threads, the ones it gave do all the work. An exception
/// from a job (std::bad_alloc, say) stops the others taking more and is thrown again here,
/// on the calling thread, once all have ended.
template <class function>
void parallel_for(int threads, std::size_t count, const function& job) {
    std::atomic<std::size_t> next{0};
    std::mutex failure_mutex;
    std::exception_ptr failure;
    auto take = [&] {
        try {
            for (std::size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < count;) job(i);
        } catch (...) {
            next.store(count, std::memory_order_relaxed);
            std::lock_guard lock(failure_mutex);
            if (!failure) failure = std::current_exception();
        }
    };
    std::vector<std::thread> helpers;
    const auto wanted =
        std::min<std::size_t>(static_cast<std::size_t>(std::max(threads, 1)), count);
    try {
        for (std::size_t t = 1; t < wanted; ++t) helpers.emplace_back(take);
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    }
    take();
    for (std::thread& h : helpers) h.join();
    if (failure) std::rethrow_exception(failure);
}

}  // namespace zetpa
