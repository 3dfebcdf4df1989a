#include "platform/task_pool.h"

namespace zetpa {

// A module without shared memory has no threads: every task runs on the thread that
// waits for it. (The page runs its survey's workers in web workers instead.)
void task_pool::start(int) {}

}  // namespace zetpa
