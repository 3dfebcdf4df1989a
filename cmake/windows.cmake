# What a Windows build of zetpa needs beyond the common settings: included from the top
# CMakeLists.txt when the target is Windows (the MinGW-w64 cross build or MSYS2).

# One .exe that needs no DLL beyond Windows' own: libstdc++, libgcc and winpthread are
# linked in.
add_link_options(-static)

# GCC keeps the stack of Windows x64 at its 16-byte alignment and cannot align a frame
# to 32 or 64 bytes, yet it spills AVX values with aligned moves (vmovdqa, vmovaps):
# those crash whenever the frame sits at an odd 16 (GCC bug 54412). The assembler
# (binutils 2.38 and later) turns every aligned vector move into its unaligned form,
# which is as fast on aligned data. Debian's MinGW-w64 GCC is patched to emit only
# unaligned moves already (Debian bug 939559); other builds, such as MSYS2's, may not
# be.
add_compile_options(-Wa,-muse-unaligned-vector-move)

if(CMAKE_CROSSCOMPILING)
  # The tests and the test discovery run under Wine, with a prefix of its own in the
  # build tree so that nothing depends on a home folder.
  find_program(ZETPA_WINE NAMES wine wine64 REQUIRED)
  find_program(ZETPA_WINESERVER NAMES wineserver)
  set(ZETPA_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
  set(ZETPA_WINE_ENV WINEPREFIX=${ZETPA_WINE_PREFIX} WINEDEBUG=-all
                     WINEDLLOVERRIDES=mscoree,mshtml=)
  # Through a launcher that starts a program again only when Wine failed to start it
  # (wine_launcher.sh says how it tells).
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_COMMAND} -E env ${ZETPA_WINE_ENV}
      sh ${CMAKE_CURRENT_LIST_DIR}/wine_launcher.sh ${ZETPA_WINE})
  # One wineserver for the whole test run, kept alive by -p between the tests' processes:
  # otherwise each server ends with the last process and the next test starts one, many
  # at once when the tests run in parallel. Every test under Wine requires the fixture.
  set(ZETPA_TEST_PROPERTIES FIXTURES_REQUIRED wine_server)
  # The build machine's paths as Windows sees them under Wine: its root is drive Z:.
  set(ZETPA_HOST_DRIVE "Z:")
else()
  set(ZETPA_HOST_DRIVE "")
endif()

# The tests that only a Windows build has, and what they need under Wine: called from
# tests.cmake once zetpa_tests exists.
function(zetpa_windows_tests)
  if(CMAKE_CROSSCOMPILING)
    # Making a Wine prefix takes about 20 s: it is made once, before the tests are
    # discovered. Wine's 32-bit half is not needed, and its complaint is harmless.
    add_custom_command(OUTPUT ${ZETPA_WINE_PREFIX}/system.reg
      COMMAND ${CMAKE_COMMAND} -E env ${ZETPA_WINE_ENV} ${ZETPA_WINE} wineboot --init
      COMMAND ${CMAKE_COMMAND} -E env ${ZETPA_WINE_ENV} ${ZETPA_WINESERVER} --wait
      COMMENT "Making the Wine prefix ${ZETPA_WINE_PREFIX}")
    add_custom_target(zetpa_wine_prefix DEPENDS ${ZETPA_WINE_PREFIX}/system.reg)
    add_dependencies(zetpa_tests zetpa_wine_prefix)

    # A server left from a run that was cut short is ended first: -p fails with status 2
    # while another server holds the prefix. The server goes on in the background, its
    # output away from CTest's pipes, which CTest would wait for.
    set(start_server "${ZETPA_WINESERVER} -p </dev/null >/dev/null 2>&1")
    add_test(NAME Wine.ServerForTheTestRun
             COMMAND ${CMAKE_COMMAND} -E env ${ZETPA_WINE_ENV} sh -c
                     "${start_server} || { ${ZETPA_WINESERVER} -k; ${ZETPA_WINESERVER} -w; ${start_server}; }")
    add_test(NAME Wine.ServerEnded
             COMMAND ${CMAKE_COMMAND} -E env ${ZETPA_WINE_ENV} sh -c
                     "${ZETPA_WINESERVER} -k; ${ZETPA_WINESERVER} -w")
    set_tests_properties(Wine.ServerForTheTestRun PROPERTIES FIXTURES_SETUP wine_server)
    set_tests_properties(Wine.ServerEnded PROPERTIES FIXTURES_CLEANUP wine_server)
  endif()

  # A Japanese log file name needs the ANSI code page 932. Under Wine the locale sets
  # it: a Japanese UTF-8 locale made in the build tree (glibc finds it through LOCPATH),
  # so that the build machine needs no locale of its own. Wine takes the code page from
  # each process's locale, so the prefix and the server are the test run's own. The test
  # runs there alone, and is left out of the tests discovered in the usual locale, where
  # it could only be skipped; without the locale it is discovered and says why it skips.
  find_program(ZETPA_LOCALEDEF localedef)
  if(CMAKE_CROSSCOMPILING AND ZETPA_LOCALEDEF AND EXISTS /usr/share/i18n/locales/ja_JP)
    set(locales ${CMAKE_BINARY_DIR}/locales)
    add_custom_command(OUTPUT ${locales}/ja_JP.UTF-8/LC_CTYPE
      COMMAND ${CMAKE_COMMAND} -E make_directory ${locales}
      COMMAND ${ZETPA_LOCALEDEF} -i ja_JP -f UTF-8 ${locales}/ja_JP.UTF-8
      COMMENT "Making the ja_JP.UTF-8 locale for the tests under Wine")
    add_custom_target(zetpa_japanese_locale DEPENDS ${locales}/ja_JP.UTF-8/LC_CTYPE)
    add_dependencies(zetpa_tests zetpa_japanese_locale)
    add_test(NAME WindowsProcess.JapaneseLogFileNameInCodePage932
             COMMAND zetpa_tests --gtest_filter=WindowsProcess.JapaneseLogFileNameArrivesInTheAnsiCodePage)
    set_tests_properties(WindowsProcess.JapaneseLogFileNameInCodePage932 PROPERTIES
      ENVIRONMENT "LOCPATH=${locales};LANG=ja_JP.UTF-8;LC_ALL=ja_JP.UTF-8"
      FAIL_REGULAR_EXPRESSION "\\[  SKIPPED \\]" ${ZETPA_TEST_PROPERTIES})
    set(ZETPA_TESTS_RUN_APART WindowsProcess.JapaneseLogFileNameArrivesInTheAnsiCodePage
        PARENT_SCOPE)
  endif()

  # The ZIP as a user unpacks it: what it holds, and its texts as Windows shows them.
  add_test(NAME WindowsZip.HoldsTheProgramsAndTextsWithCrLf
           COMMAND ${CMAKE_COMMAND} -DCPACK=${CMAKE_CPACK_COMMAND}
                   -DCONFIG=${CMAKE_BINARY_DIR}/CPackConfig.cmake
                   -DWORK=${CMAKE_BINARY_DIR}/zip_test
                   -P ${CMAKE_CURRENT_LIST_DIR}/check_zip.cmake)

  # The console's own tests need a console. Under Wine a process started from a pipe
  # has none, so they run on a pseudo-terminal through script(1); without script (or
  # on Windows without a console) the program says why and ends with a status of its
  # own, which CTest reports as a skip.
  set(no_console_status 77)
  add_executable(zetpa_console_tests platform/console_windows_test.cpp)
  target_link_libraries(zetpa_console_tests PRIVATE zetpa_platform zetpa_warnings GTest::gtest)
  target_compile_definitions(zetpa_console_tests PRIVATE
    ZETPA_BINARY="${ZETPA_HOST_DRIVE}$<TARGET_FILE:zetpa>"
    ZETPA_SURVEY_BINARY="${ZETPA_HOST_DRIVE}$<TARGET_FILE:zetpa-survey>"
    ZETPA_NO_CONSOLE_STATUS=${no_console_status})
  add_dependencies(zetpa_console_tests zetpa zetpa-survey)
  find_program(ZETPA_SCRIPT script)
  if(CMAKE_CROSSCOMPILING AND ZETPA_SCRIPT)
    # Wine's console draws what it is given on the terminal cell by cell, so the
    # tests' own report goes to a file and is shown afterwards.
    list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " emulator)
    set(report ${CMAKE_CURRENT_BINARY_DIR}/console_tests.txt)
    add_test(NAME Console.OnAPseudoTerminal
             COMMAND ${ZETPA_SCRIPT} -qec
                     "${emulator} $<TARGET_FILE:zetpa_console_tests> >${report} 2>&1; s=$?; cat ${report}; exit $s"
                     /dev/null)
  else()
    add_test(NAME Console.OnAPseudoTerminal COMMAND zetpa_console_tests)
  endif()
  set_tests_properties(Console.OnAPseudoTerminal PROPERTIES SKIP_RETURN_CODE ${no_console_status}
                       ${ZETPA_TEST_PROPERTIES})
  if(CMAKE_CROSSCOMPILING)
    add_dependencies(zetpa_console_tests zetpa_wine_prefix)
  endif()
endfunction()
