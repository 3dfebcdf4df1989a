#pragma once

// The scan paths' code, one source file each; the table in spin_scan.cpp holds them.

#include "sim/spin_scan.h"

namespace zetpa {

extern const scan_path_code portable_code;
#if defined(__x86_64__)
extern const scan_path_code avx2_code;
extern const scan_path_code avx512_code;
#endif
#if defined(ZETPA_WASM_SIMD)
extern const scan_path_code wasm_simd_code;
#endif

}  // namespace zetpa
