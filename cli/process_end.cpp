/*
 * Ends the process through _Exit, which skips destructors and exit handlers, so the streams have
 * to be flushed first.
 */
#include "cli/process_end.h"

#include <cstdlib>

#include "report/streams.h"

namespace zetpa {

void end_process(int status) {
    flush_all_streams();
    std::_Exit(status);
}

}  // namespace zetpa
