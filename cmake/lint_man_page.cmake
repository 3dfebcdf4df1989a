# Checks a manual page with every formatter found: groff, for its PostScript and its
# UTF-8 device with all warnings on, and mandoc's linter at every level. Any message at
# all fails the check: groff reports its warnings on standard error and still exits 0.
#
#   cmake -DPAGE=zetpa.1 -P lint_man_page.cmake

if(NOT PAGE)
  message(FATAL_ERROR "usage: cmake -DPAGE=<page> -P lint_man_page.cmake")
endif()

find_program(GROFF groff)
find_program(MANDOC mandoc)
if(NOT GROFF AND NOT MANDOC)
  message(FATAL_ERROR "neither groff nor mandoc is installed (Debian: apt-get install groff-base)")
endif()

function(expect_silence)
  execute_process(COMMAND ${ARGN} "${PAGE}"
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  list(JOIN ARGN " " shown)
  if(NOT status EQUAL 0 OR NOT "${out}${err}" STREQUAL "")
    message(SEND_ERROR "${shown} ${PAGE}: status ${status}\n${out}${err}")
  else()
    message(STATUS "${shown}: no warnings")
  endif()
endfunction()

if(GROFF)
  expect_silence("${GROFF}" -man -ww -z)
  expect_silence("${GROFF}" -man -ww -z -Tutf8)
  # As the Windows ZIP renders it (render_man_page.cmake): a Windows user is told how to
  # run the program there, not how to run it under luit.
  expect_silence("${GROFF}" -man -ww -z -Tutf8 -rwindows=1)
  execute_process(COMMAND "${GROFF}" -man -Tutf8 -rwindows=1 "${PAGE}" OUTPUT_VARIABLE text)
  if(text MATCHES "luit")
    message(SEND_ERROR "${PAGE} rendered for Windows mentions luit")
  endif()
endif()
if(MANDOC)
  expect_silence("${MANDOC}" -T lint -W all)
endif()
