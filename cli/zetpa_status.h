#pragma once

#include "platform/process.h"

namespace zetpa {

/// Every status zetpa ends with. A signal N gives 128+N (exit_status::interrupted), and
/// end_process may turn success into 3 for output lost on standard error.
namespace zetpa_status {
inline constexpr int success = exit_status::success;
inline constexpr int unknown_option = 1;
inline constexpr int info_file_failed = 1;
inline constexpr int log_file_failed = 2;
inline constexpr int write_failed = exit_status::write_failed;
}  // namespace zetpa_status

}  // namespace zetpa
