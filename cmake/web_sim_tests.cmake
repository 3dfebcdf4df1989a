# The scan paths' own tests in WebAssembly, under node: the SIMD module's path against the
# scalar generator and the plain spin loop, as the native test binary holds the x86 paths.
# GoogleTest is compiled from Debian's sources, as for the Windows cross build. The module
# has no threads, so the tests that start threads are left to the native binary.

set(ZETPA_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources for the WebAssembly tests")
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
add_subdirectory(${ZETPA_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)

add_executable(zetpa_wasm_scan_tests sim/spin_scan_test.cpp sim/run_differential_test.cpp)
target_link_libraries(zetpa_wasm_scan_tests PRIVATE zetpa_spin_loop_simd zetpa_plain_run
  zetpa_warnings gtest gtest_main)
# One file, the WebAssembly in it: the glue then loads nothing (the glue of this emscripten
# would fetch a separate file with node's fetch, which takes no file names).
target_link_options(zetpa_wasm_scan_tests PRIVATE -sENVIRONMENT=node -sALLOW_MEMORY_GROWTH=1
  -sTOTAL_STACK=1048576 -sSINGLE_FILE=1)
add_test(NAME ScanPaths.WebAssemblySimdAsPlainLoop
         COMMAND ${ZETPA_NODE} $<TARGET_FILE:zetpa_wasm_scan_tests>
                 --gtest_filter=*wasm_simd128:ScanPathTable.*:-*RunsOnSeveralThreadsAtOnce*:*StopFromOutside*)
