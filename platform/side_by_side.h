#pragma once

#include <functional>
#include <span>

namespace zetpa {

/// Runs every task and returns once all have ended: each on a thread of its own where the
/// platform has threads (side_by_side_threads.cpp), one after another in the browser's
/// module, which has none (side_by_side_web.cpp).
void run_side_by_side(std::span<const std::function<void()>> tasks);

}  // namespace zetpa
