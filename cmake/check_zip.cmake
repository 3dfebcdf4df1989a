# Builds the Windows ZIP from a configured build tree and checks it: it holds the two
# programs, their manual pages as text, the README and the licence, and nothing else; each
# text has CR LF line ends, as Notepad and cmd's type show it on any Windows; each manual
# page holds its Windows notes, not the terminal's.
#
#   cmake -DCPACK=cpack -DCONFIG=<build>/CPackConfig.cmake -DWORK=<scratch dir>
#         -P check_zip.cmake

include("${CMAKE_CURRENT_LIST_DIR}/cpack_check_common.cmake")
require_variables(CPACK CONFIG WORK)
make_one_package(ZIP zip zips)

set(root "${WORK}/unpacked")
file(MAKE_DIRECTORY "${root}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar xf "${zips}" WORKING_DIRECTORY "${root}"
                COMMAND_ERROR_IS_FATAL ANY)
file(GLOB_RECURSE files RELATIVE "${root}" "${root}/*")
list(TRANSFORM files REPLACE "^[^/]*/" "")
list(SORT files)
set(texts LICENSE README.md zetpa-survey.txt zetpa.txt)
set(expected ${texts} zetpa-survey.exe zetpa.exe)
list(SORT expected)
if(NOT files STREQUAL expected)
  message(FATAL_ERROR "the ZIP holds\n  ${files}\ninstead of\n  ${expected}")
endif()

# The bytes as hex, each byte two digits and a blank, since file(READ) drops every CR of
# a text: "0d 0a " is then always one CR LF, never the end and start of two bytes.
foreach(text IN LISTS texts)
  file(GLOB path "${root}/*/${text}")
  file(READ "${path}" hex HEX)
  string(REGEX REPLACE "(..)" "\\1 " bytes "${hex}")
  string(REGEX MATCHALL "0d 0a " line_ends "${bytes}")
  list(LENGTH line_ends lines)
  # Without its CR LF pairs a text holds no CR and no LF.
  string(REPLACE "0d 0a " "" rest "${bytes}")
  if(rest MATCHES "0[ad] " OR lines EQUAL 0)
    message(SEND_ERROR "${text}: not CR LF throughout (${lines} CR LF)")
  endif()
endforeach()

# Each page as rendered for Windows: how to show a file in cmd, in the program's code page.
foreach(page_and_code_page zetpa.txt=932 zetpa-survey.txt=65001)
  string(REPLACE "=" ";" pair "${page_and_code_page}")
  list(GET pair 0 page)
  list(GET pair 1 code_page)
  file(GLOB path "${root}/*/${page}")
  file(READ "${path}" text)
  if(NOT text MATCHES "chcp ${code_page}" OR text MATCHES "luit")
    message(SEND_ERROR "${page} lacks its Windows notes")
  endif()
endforeach()
message(STATUS "${zips}: ${files}")
