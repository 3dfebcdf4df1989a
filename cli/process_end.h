#pragma once

namespace zetpa {

/// The statuses the process ends with; the only place that knows them.
namespace exit_status {
inline constexpr int success = 0;
inline constexpr int unknown_option = 1;
inline constexpr int info_file_failed = 1;
inline constexpr int log_file_failed = 2;
}  // namespace exit_status

/// Flushes every open stream in its fixed order and ends the process.
[[noreturn]] void end_process(int status);

}  // namespace zetpa
