#pragma once

#include <atomic>

namespace zetpa {

/// A request, typically from a signal handler, that the run end after the spin under way.
/// Lock-free, so setting it is safe inside a handler.
inline std::atomic<bool> stop_flag{false};
static_assert(std::atomic<bool>::is_always_lock_free);

inline void request_stop() noexcept { stop_flag.store(true, std::memory_order_relaxed); }
inline bool stop_requested() noexcept { return stop_flag.load(std::memory_order_relaxed); }
inline void clear_stop_request() noexcept { stop_flag.store(false, std::memory_order_relaxed); }

}  // namespace zetpa
