#include "platform/side_by_side.h"

namespace zetpa {

// A module without shared memory has no threads; the page runs its workers instead.
void run_side_by_side(std::span<const std::function<void()>> tasks) {
    for (const auto& task : tasks) task();
}

}  // namespace zetpa
