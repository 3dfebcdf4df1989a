# The tests: included from the top CMakeLists.txt when ZETPA_TESTS is on. The parts that
# only a Windows build has (Wine, the console, the Japanese locale) are in windows.cmake.

enable_testing()
if(WIN32 AND CMAKE_CROSSCOMPILING)
  # The cross build compiles GoogleTest from Debian's sources; nothing is downloaded.
  set(ZETPA_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources for the cross build")
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
  add_subdirectory(${ZETPA_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
else()
  find_package(GTest REQUIRED)
endif()
include(GoogleTest)
add_executable(zetpa_tests
  cli/command_line_test.cpp
  cli/console_texts_test.cpp
  platform/process_test.cpp
  platform/task_pool_test.cpp
  report/final_report_test.cpp
  report/real_format_test.cpp
  report/running_report_test.cpp
  sim/random_source_test.cpp
  sim/run_differential_test.cpp
  sim/run_test.cpp
  sim/spin_scan_test.cpp
  sim/theory_test.cpp
  summary/histogram_test.cpp
  summary/language_test.cpp
  summary/overlap_test.cpp
  summary/summary_test.cpp
  summary/table_test.cpp
  summary/verdict_test.cpp
  survey/cycle_place_test.cpp
  survey/path_figures_test.cpp
  survey/seed_run_test.cpp
  survey/shared_path_bytes_test.cpp
  survey/shared_path_test.cpp
  survey/survey_run_test.cpp
  survey_cli/evening_end_test.cpp
  survey_cli/progress_test.cpp
  survey_cli/survey_options_test.cpp
  theory/theory_test.cpp
  theory/work_out_test.cpp
  zetpa_survey_test.cpp
  zetpa_survey_verdict_test.cpp
  zetpa_test.cpp
)
if(WIN32)
  target_sources(zetpa_tests PRIVATE platform/process_windows_test.cpp)
else()
  # Pseudo-terminals, socket pairs, /dev/full, file-size limits and POSIX signals:
  # Windows has none of them, and its own console, pipes and control events are tested
  # apart.
  target_sources(zetpa_tests PRIVATE platform/text_stream_test.cpp zetpa_faults_test.cpp
    zetpa_survey_signals_test.cpp zetpa_survey_signal_bursts_test.cpp
    zetpa_survey_resource_limits_test.cpp zetpa_survey_theory_bounds_test.cpp output_files_test.cpp
    startup_signals_test.cpp)
endif()
target_link_libraries(zetpa_tests PRIVATE ${ZETPA_SURVEY_LIBRARIES} zetpa_cli zetpa_spin_loop zetpa_plain_run
  zetpa_warnings GTest::gtest GTest::gtest_main)
target_compile_definitions(zetpa_tests PRIVATE
  ZETPA_BINARY="${ZETPA_HOST_DRIVE}$<TARGET_FILE:zetpa>"
  ZETPA_SURVEY_BINARY="${ZETPA_HOST_DRIVE}$<TARGET_FILE:zetpa-survey>"
  ZETPA_TESTDATA="${ZETPA_HOST_DRIVE}${CMAKE_CURRENT_SOURCE_DIR}/testdata")
add_dependencies(zetpa_tests zetpa zetpa-survey)
if(WIN32)
  zetpa_windows_tests()
endif()
# The tests that windows.cmake runs apart, in an environment of their own, are not
# discovered again.
set(discovery_filter "")
if(ZETPA_TESTS_RUN_APART)
  list(JOIN ZETPA_TESTS_RUN_APART ":" apart)
  set(discovery_filter TEST_FILTER "-${apart}")
endif()
if(ZETPA_TEST_PROPERTIES)
  gtest_discover_tests(zetpa_tests DISCOVERY_TIMEOUT 60 ${discovery_filter}
                       PROPERTIES ${ZETPA_TEST_PROPERTIES})
else()
  gtest_discover_tests(zetpa_tests DISCOVERY_TIMEOUT 60 ${discovery_filter})
endif()

# The test binary on emulated processors, each with one scan path fewer than the next:
# Nehalem has neither AVX2 nor AVX-512, Haswell AVX2 alone. The paths each can run must
# be the expected ones, and each entry of the table must run its own code: one that ran
# a wider path's instructions would end the test with an illegal instruction.
find_program(QEMU_X86_64 qemu-x86_64)
if(QEMU_X86_64 AND CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64" AND NOT CMAKE_CROSSCOMPILING
   AND NOT ZETPA_SANITIZE)
  set(emulated_tests "ScanPathTable.*:VectorPaths/LanePath.VectorDrawsMatchDrawRaw/*:\
VectorPaths/LanePath.BatchMatchesScalarClassification/*:AllPaths/FastRun.DefaultRunsOfAFewSeeds/*")
  foreach(cpu_paths "Nehalem=portable" "Haswell=avx2,portable")
    string(REPLACE "=" ";" cpu_paths "${cpu_paths}")
    list(GET cpu_paths 0 cpu)
    list(GET cpu_paths 1 paths)
    add_test(NAME ScanPaths.EachRunsItsOwnCodeOn${cpu}
             COMMAND ${QEMU_X86_64} -cpu ${cpu} $<TARGET_FILE:zetpa_tests>
                     --gtest_filter=${emulated_tests})
    set_tests_properties(ScanPaths.EachRunsItsOwnCodeOn${cpu} PROPERTIES
                         ENVIRONMENT ZETPA_EXPECTED_PATHS=${paths})
  endforeach()
endif()

# A format that does not fit its arguments stops the build: each case of
# report/format_check_cases.cpp is compiled alone and must fail at the check, by name;
# the one that fits must compile.
set(format_cases fits real_for_d integer_for_f too_few_arguments too_many_arguments
    conversion_of_no_kind lone_percent_at_the_end precision_for_d text_for_ld_in_shift_jis)
foreach(format_case IN LISTS format_cases)
  add_test(NAME FormatCheck.${format_case}
           COMMAND ${CMAKE_CXX_COMPILER} -std=c++20 -fsyntax-only -I${CMAKE_CURRENT_SOURCE_DIR}
                   -DFORMAT_CASE=${format_case}
                   ${CMAKE_CURRENT_SOURCE_DIR}/report/format_check_cases.cpp)
  if(NOT format_case STREQUAL "fits")
    set_tests_properties(FormatCheck.${format_case} PROPERTIES
                         PASS_REGULAR_EXPRESSION "format_does_not_fit_its_arguments")
  endif()
endforeach()

add_test(NAME ManPage.RendersWithoutWarnings
         COMMAND ${CMAKE_COMMAND} -DPAGE=${CMAKE_CURRENT_SOURCE_DIR}/zetpa.1
                 -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/lint_man_page.cmake)
add_test(NAME ManPage.SurveyRendersWithoutWarnings
         COMMAND ${CMAKE_COMMAND} -DPAGE=${CMAKE_CURRENT_SOURCE_DIR}/zetpa-survey.1
                 -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/lint_man_page.cmake)

# The README's first command runs tools/check_luit.sh; its test needs script(1) for a
# terminal and iconv for the stand-in of a luit that converts.
find_program(ZETPA_SCRIPT script)
find_program(ICONV iconv)
if(ZETPA_SCRIPT AND ICONV AND NOT WIN32)
  add_test(NAME LuitCheck.SaysNoWhereLuitCannotConvert
           COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/tools/check_luit_test.sh)
endif()

find_program(DPKG_DEB dpkg-deb)
find_program(LINTIAN lintian)
if(DPKG_DEB AND GZIP AND NOT WIN32)
  if(NOT LINTIAN)
    message(STATUS "lintian not found: the package test leaves it out")
  endif()
  add_test(NAME Package.HoldsTheProgramsAndPassesLintian
           COMMAND ${CMAKE_COMMAND} -DCPACK=${CMAKE_CPACK_COMMAND} -DDPKG_DEB=${DPKG_DEB}
                   -DGZIP=${GZIP} -DLINTIAN=${LINTIAN}
                   -DCONFIG=${CMAKE_CURRENT_BINARY_DIR}/CPackConfig.cmake
                   -DWORK=${CMAKE_CURRENT_BINARY_DIR}/package_test
                   -DVERSION=${PROJECT_VERSION}
                   -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/check_package.cmake)
endif()
