#include "platform/system.h"

namespace zetpa {

// The page has no terminal; its survey runs a worker per core instead of threads, so the
// module itself runs on one.
int terminal_columns(int) { return 0; }
int processors_available() { return 1; }
void spare_thread_address_space() {}
int threads_within_limits(int wanted) { return wanted; }

// The page chooses its language itself and asks the module for texts in it.
std::string messages_locale() { return {}; }

std::string messages_languages() { return {}; }

}  // namespace zetpa
