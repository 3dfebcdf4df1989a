#include <system_error>
#include <thread>
#include <vector>

#include "platform/process.h"
#include "platform/side_by_side.h"

namespace zetpa {

// The threads start with the interrupt signals blocked, so that the main thread takes
// them. A task that gets no thread (the system has none left) runs here, after the others
// have started.
void run_side_by_side(std::span<const std::function<void()>> tasks) {
    std::vector<std::thread> threads;
    std::vector<const std::function<void()>*> left;
    threads.reserve(tasks.size());
    left.reserve(tasks.size());
    with_interrupts_blocked([&] {
        for (const auto& task : tasks) {
            try {
                threads.emplace_back(task);
            } catch (const std::system_error&) {
                left.push_back(&task);
            }
        }
    });
    for (const auto* task : left) (*task)();
    for (auto& thread : threads) thread.join();
}

}  // namespace zetpa
