#include <atomic>
#include <memory>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/process.h"
#include "platform/side_by_side.h"

namespace zetpa {

// The threads start with the interrupt signals blocked, so that the main thread takes
// them. A task that gets no thread (the system has none left, or no memory to start one)
// runs here, after the others have started. A task that runs out of memory on its own
// thread must not end the process there: it is marked and made again here, once all the
// others have ended and given their memory back; what fails here goes to the caller.
void run_side_by_side(std::span<const std::function<void()>> tasks) {
    std::vector<std::thread> threads;
    std::vector<const std::function<void()>*> left;
    const std::unique_ptr<std::atomic<bool>[]> failed(new std::atomic<bool>[tasks.size()]);
    for (std::size_t i = 0; i < tasks.size(); ++i) failed[i] = false;
    threads.reserve(tasks.size());
    left.reserve(tasks.size());
    with_interrupts_blocked([&] {
        for (std::size_t i = 0; i < tasks.size(); ++i) {
            try {
                threads.emplace_back([&task = tasks[i], &failed = failed[i]] {
                    try {
                        task();
                    } catch (const std::bad_alloc&) {
                        failed = true;
                    }
                });
            } catch (const std::system_error&) {
                left.push_back(&tasks[i]);
            } catch (const std::bad_alloc&) {
                left.push_back(&tasks[i]);
            }
        }
    });
    try {
        for (const auto* task : left) (*task)();
    } catch (...) {
        for (auto& thread : threads) thread.join();
        throw;
    }
    for (auto& thread : threads) thread.join();
    for (std::size_t i = 0; i < tasks.size(); ++i)
        if (failed[i]) tasks[i]();
}

}  // namespace zetpa
