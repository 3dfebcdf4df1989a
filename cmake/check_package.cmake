# Builds the Debian package from a configured build tree and checks what it holds:
# the programs and their manual pages, no test, library or header, and the control
# fields a package needs.
#
#   cmake -DCPACK=cpack -DDPKG_DEB=dpkg-deb -DCONFIG=<build>/CPackConfig.cmake
#         -DWORK=<scratch dir> -DVERSION=<version> -P check_package.cmake

foreach(var CPACK DPKG_DEB CONFIG WORK VERSION)
  if(NOT ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()

file(REMOVE_RECURSE "${WORK}")
execute_process(COMMAND "${CPACK}" --config "${CONFIG}" -G DEB -B "${WORK}"
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
file(GLOB packages "${WORK}/*.deb")
list(LENGTH packages count)
if(NOT status EQUAL 0 OR NOT count EQUAL 1)
  message(FATAL_ERROR "cpack made ${count} packages, status ${status}:\n${out}")
endif()

# Regular files only: the directories that hold them come with them.
execute_process(COMMAND "${DPKG_DEB}" -c "${packages}" OUTPUT_VARIABLE listing
                COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCHALL "(^|\n)-[^\n]* \\./[^\n]*" entries "${listing}")
set(files "")
foreach(entry IN LISTS entries)
  string(REGEX REPLACE ".* \\./" "/" path "${entry}")
  list(APPEND files "${path}")
endforeach()
list(SORT files)
set(expected /usr/bin/zetpa /usr/bin/zetpa-survey /usr/share/man/man1/zetpa-survey.1
    /usr/share/man/man1/zetpa.1)
if(NOT files STREQUAL expected)
  message(SEND_ERROR "the package holds\n  ${files}\ninstead of\n  ${expected}\n${listing}")
endif()

foreach(field Package=zetpa Version=${VERSION} Architecture=.+ Maintainer=.+ Description=.+)
  string(REPLACE "=" ";" pair "${field}")
  list(GET pair 0 name)
  list(GET pair 1 pattern)
  execute_process(COMMAND "${DPKG_DEB}" -f "${packages}" "${name}" OUTPUT_VARIABLE value
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT value MATCHES "^${pattern}$")
    message(SEND_ERROR "control field ${name} is '${value}', expected '${pattern}'")
  endif()
endforeach()
message(STATUS "${packages}: ${files}")
