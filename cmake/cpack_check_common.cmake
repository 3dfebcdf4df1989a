# What the checks of a package share: the variables each needs, given with -D, and one
# package made by cpack into a scratch folder emptied first.

# Stops the script unless every one of the variables named is set.
function(require_variables)
  foreach(var IN LISTS ARGN)
    if(NOT ${var})
      message(FATAL_ERROR "${var} is not set")
    endif()
  endforeach()
endfunction()

# Makes the package of generator `generator` with cpack from ${CONFIG} into ${WORK} and
# sets `out` to its path; stops the script unless cpack made exactly one `*.<extension>`.
function(make_one_package generator extension out)
  file(REMOVE_RECURSE "${WORK}")
  execute_process(COMMAND "${CPACK}" --config "${CONFIG}" -G ${generator} -B "${WORK}"
                  RESULT_VARIABLE status OUTPUT_VARIABLE text ERROR_VARIABLE text)
  file(GLOB made "${WORK}/*.${extension}")
  list(LENGTH made count)
  if(NOT status EQUAL 0 OR NOT count EQUAL 1)
    message(FATAL_ERROR "cpack made ${count} ${generator} packages, status ${status}:\n${text}")
  endif()
  set(${out} "${made}" PARENT_SCOPE)
endfunction()
