#pragma once

// zetpa's own outputs: standard output and standard error in Shift-JIS text with CR LF
// ends, the log file and ZETPA.INF; and the end of its process with them closed.

#include "cli/zetpa_status.h"
#include "platform/process.h"
#include "platform/text_stream.h"

namespace zetpa {

/// The fixed name of the file that takes the final report after -T or -B.
inline constexpr const char* info_file_name = "ZETPA.INF";

text_stream& standard_output();
text_stream& standard_error();

/// Creates or empties the log file; null when it cannot be opened, and when it is
/// ZETPA.INF, a standard output or error redirected to a file, or the pipe or FIFO of
/// standard output, under another name (then left as it was).
text_stream* open_log_file(const char* name);
/// Creates or empties ZETPA.INF, closing an earlier opening of it; null on failure, and
/// when it is a standard output or error redirected to it, or the pipe or FIFO of
/// standard output (then left as it was).
text_stream* open_info_file();

/// The open files, or null.
text_stream* log_file();
text_stream* info_file();

/// Closes the log file, the info file and standard output, in that order, so that output
/// sharing one file lands in order; standard error stays open for what is said after.
void close_outputs();

/// end_process with zetpa's streams in their fixed order: the log file, the info file,
/// standard output, then standard error.
[[noreturn]] void end_process(int status);

/// Before the run: when a signal has come, ends the process with what was written so far
/// and the signal's status.
void end_if_interrupted();

}  // namespace zetpa
