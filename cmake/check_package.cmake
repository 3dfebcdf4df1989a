# Builds the Debian package from a configured build tree and checks it: it holds each
# program with its gzipped manual page, the copyright file and the changelog, and
# nothing else (no test, library or header); its control fields are set; its changelog
# begins with the package's version; and lintian, when given, finds no error and no
# warning in it.
#
#   cmake -DCPACK=cpack -DDPKG_DEB=dpkg-deb -DGZIP=gzip -DCONFIG=<build>/CPackConfig.cmake
#         -DWORK=<scratch dir> -DVERSION=<version> [-DLINTIAN=lintian] -P check_package.cmake

# The programs the package holds, each as /usr/bin/<name> with its page <name>.1.
set(programs zetpa zetpa-survey)

include("${CMAKE_CURRENT_LIST_DIR}/cpack_check_common.cmake")
require_variables(CPACK DPKG_DEB GZIP CONFIG WORK VERSION)
make_one_package(DEB deb packages)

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
set(expected /usr/share/doc/zetpa/changelog.gz /usr/share/doc/zetpa/copyright)
foreach(program IN LISTS programs)
  list(APPEND expected /usr/bin/${program} /usr/share/man/man1/${program}.1.gz)
endforeach()
list(SORT expected)
if(NOT files STREQUAL expected)
  message(SEND_ERROR "the package holds\n  ${files}\ninstead of\n  ${expected}\n${listing}")
endif()

foreach(field Package=zetpa Version=${VERSION} Architecture=.+ Maintainer=.+ Description=.+
              Section=[a-z]+ Suggests=luit)
  string(REPLACE "=" ";" pair "${field}")
  list(GET pair 0 name)
  list(GET pair 1 pattern)
  execute_process(COMMAND "${DPKG_DEB}" -f "${packages}" "${name}" OUTPUT_VARIABLE value
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT value MATCHES "^${pattern}$")
    message(SEND_ERROR "control field ${name} is '${value}', expected '${pattern}'")
  endif()
endforeach()

# lintian does not compare the changelog with the package's version: a release whose
# changelog was not brought up to date would pass it.
set(root "${WORK}/root")
execute_process(COMMAND "${DPKG_DEB}" -x "${packages}" "${root}" COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND "${GZIP}" -dc "${root}/usr/share/doc/zetpa/changelog.gz"
                OUTPUT_VARIABLE changelog COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCH "^[^\n]*" first_line "${changelog}")
if(NOT first_line MATCHES "^zetpa \\(${VERSION}\\) ")
  message(SEND_ERROR "the changelog begins with '${first_line}', not with version ${VERSION}")
endif()

if(LINTIAN)
  execute_process(COMMAND "${LINTIAN}" --fail-on error,warning "${packages}"
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(SEND_ERROR "lintian, status ${status}:\n${out}${err}")
  endif()
else()
  message(STATUS "lintian is not installed: the package was not linted")
endif()
message(STATUS "${packages}: ${files}")
