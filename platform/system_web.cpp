#include "platform/system.h"

namespace zetpa {

// The page has no terminal; its survey runs a worker per core instead of threads, so the
// module itself runs on one.
int terminal_columns(int) { return 0; }
int processors_available() { return 1; }
void spare_thread_address_space() {}
int threads_within_limits(int wanted) { return wanted; }

}  // namespace zetpa
