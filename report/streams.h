#pragma once

#include <initializer_list>

#include "report/text_stream.h"

namespace zetpa {

/// The fixed name of the file that takes the final report after -T or -B.
inline constexpr const char* info_file_name = "ZETPA.INF";

text_stream& standard_output();
text_stream& standard_error();

/// Creates or empties the log file; null when it cannot be opened.
text_stream* open_log_file(const char* name);
/// Creates or empties ZETPA.INF, closing an earlier opening of it; null on failure.
text_stream* open_info_file();

/// The open files, or null.
text_stream* log_file();
text_stream* info_file();

/// Closes the log file, the info file and standard output, in that order, so that output
/// sharing one file lands in order; standard error stays open for what is said after.
void close_outputs();

/// Closes `outputs` (null ones skipped) in their order, then `errors`; true when any of
/// them found its pipe closed.
bool close_streams(std::initializer_list<text_stream*> outputs, text_stream& errors);

}  // namespace zetpa
