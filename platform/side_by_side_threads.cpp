#include <thread>
#include <vector>

#include "platform/side_by_side.h"

namespace zetpa {

void run_side_by_side(std::span<const std::function<void()>> tasks) {
    std::vector<std::thread> threads;
    threads.reserve(tasks.size());
    for (const auto& task : tasks) threads.emplace_back(task);
    for (auto& thread : threads) thread.join();
}

}  // namespace zetpa
