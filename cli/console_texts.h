#pragma once

#include "platform/text_stream.h"

namespace zetpa {

/// The two banner lines.
void print_banner(text_stream& err);
/// The usage text, in yellow.
void print_usage(text_stream& err);
/// The results go to the named log file.
void print_log_file_notice(text_stream& err, const char* name);
void print_log_file_error(text_stream& err);
void print_info_file_error(text_stream& err);

/// A stream that could not be written to or closed.
void print_log_file_write_error(text_stream& err, const char* name);
void print_info_file_write_error(text_stream& err);
void print_standard_output_write_error(text_stream& err);

}  // namespace zetpa
