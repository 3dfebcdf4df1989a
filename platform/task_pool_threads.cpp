#include <new>
#include <system_error>

#include "platform/process.h"
#include "platform/system.h"
#include "platform/task_pool.h"

namespace zetpa {

// The threads start with the interrupt signals blocked, so that the main thread takes
// them. One that the system cannot start (no thread left, or no memory for its stack)
// leaves the pool with those started so far.
void task_pool::start(int threads) {
    spare_thread_address_space();
    threads = threads_within_limits(threads);
    try {
        threads_.reserve(static_cast<std::size_t>(threads));
    } catch (const std::bad_alloc&) {
        return;
    }
    with_interrupts_blocked([&] {
        for (int i = 0; i < threads; ++i) {
            try {
                threads_.emplace_back([this] { serve(); });
            } catch (const std::system_error&) {
                break;
            } catch (const std::bad_alloc&) {
                break;
            }
        }
    });
}

}  // namespace zetpa
