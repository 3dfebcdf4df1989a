# Renders a manual page as plain text for Windows: no overstriking, no escape sequences,
# ASCII where the page allows, CR LF line ends, and the register windows set to 1, which
# chooses the page's Windows notes and examples where it has them.
#
#   cmake -DGROFF=groff -DPAGE=zetpa.1 -DOUT=zetpa.txt -P render_man_page.cmake

foreach(var GROFF PAGE OUT)
  if(NOT ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()

execute_process(COMMAND ${CMAKE_COMMAND} -E env GROFF_NO_SGR=1 "${GROFF}" -man -rHY=0 -rwindows=1 -Tutf8 -P-cbou "${PAGE}"
                OUTPUT_VARIABLE text RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${GROFF} failed on ${PAGE}: status ${status}")
endif()
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${OUT}" "${text}")
