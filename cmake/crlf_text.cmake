# Copies a text with CR LF line ends, as Notepad and cmd's type show a text on any Windows;
# its bytes are otherwise unchanged (README.md stays UTF-8).
#
#   cmake -DSOURCE=README.md -DCOPY=<build>/crlf/README.md -P crlf_text.cmake

foreach(var SOURCE COPY)
  if(NOT ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()

# file(READ) drops the CR of a line that ends in CR LF already: each line gets one.
file(READ "${SOURCE}" text)
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${COPY}" "${text}")
