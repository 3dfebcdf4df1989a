# The page in web/ of the build folder: zetpa compiled to WebAssembly from the same sources
# as the console programs, twice (with the WebAssembly SIMD scan path and without it: the
# page loads the one the browser validates), beside the page's HTML, CSS and JavaScript
# modules. Included from the top CMakeLists.txt when the compiler is emscripten. The build
# writes into its own folder only, so that two web builds never overwrite each other.

set(ZETPA_WEB_DIR "${CMAKE_BINARY_DIR}/web")
if(ZETPA_WASM_EXCEPTIONS)
  # The sub-build of the SIMD survey module (below) writes into the page's folder of the
  # build that started it.
  set(ZETPA_WEB_DIR "${ZETPA_PAGE_DIR}")
endif()

# The libraries of `module`: the survey's and zetpa's, and the spin loop with the SIMD scan
# path or without it.
function(zetpa_link_module target module)
  if(module MATCHES "-simd$")
    set(loop zetpa_spin_loop_simd)
  else()
    set(loop zetpa_spin_loop)
  endif()
  target_link_libraries(${target} PRIVATE zetpa_cli ${ZETPA_SURVEY_LIBRARIES} ${loop} zetpa_warnings)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${module} SUFFIX ".js"
    RUNTIME_OUTPUT_DIRECTORY "${ZETPA_WEB_DIR}")
endfunction()

# The survey's workers and the page's own instance take a module of their own beside each
# run's module: the functions of the page alone, with no main and no ASYNCIFY, since they
# never sleep. ASYNCIFY instruments every indirect call that might sleep, and the survey's
# events are such calls at every jackpot: built without it, a survey takes about a third
# less time.
set(zetpa_modules zetpa zetpa-simd)
set(zetpa_survey_modules zetpa-survey zetpa-survey-simd)
set(zetpa_survey_module_options
  -sMODULARIZE=1 -sEXPORT_ES6=1 -sEXPORT_NAME=zetpa_module -sENVIRONMENT=web,worker
  -sALLOW_MEMORY_GROWTH=1 -sFILESYSTEM=0 -sDYNAMIC_EXECUTION=0 --no-entry
  "-sEXPORTED_FUNCTIONS=['_malloc','_free']"
  "-sEXPORTED_RUNTIME_METHODS=['UTF8ToString','stringToUTF8','lengthBytesUTF8']")
function(zetpa_survey_module module)
  add_executable(${module}_module web/page_exports.cpp web/path_exports.cpp web/evening_band.cpp)
  zetpa_link_module(${module}_module ${module})
  target_link_options(${module}_module PRIVATE ${zetpa_survey_module_options})
endfunction()

# The SIMD survey module is built apart, with WebAssembly's own exceptions: emscripten's
# exceptions in JavaScript send every call that a destructor has to follow, should it throw,
# through a JavaScript function, and a run's totals (with their histogram) are alive across
# every call of its events. The modules that ASYNCIFY instruments cannot be built so, nor
# can the plain survey module, since a browser without WebAssembly SIMD may lack these
# exceptions too: the page loads the SIMD modules only where both are validated (wasm.js).
if(ZETPA_WASM_EXCEPTIONS)
  zetpa_survey_module(zetpa-survey-simd)
  return()
endif()

# Each run's module: zetpa's own main, run with the page's arguments in a worker, and the
# few functions the page calls for the command line, the survey and the search for a seed;
# an ES module (its factory the default export) that the page and its module workers
# import. ASYNCIFY lets a run sleep between its slices (platform/descriptors_web.cpp). The
# glue makes no code from text (DYNAMIC_EXECUTION=0), so the page's
# Content-Security-Policy allows WebAssembly ('wasm-unsafe-eval') and no eval.
set(zetpa_module_options
  -sMODULARIZE=1 -sEXPORT_ES6=1 -sEXPORT_NAME=zetpa_module -sENVIRONMENT=web,worker
  -sASYNCIFY=1 -sASYNCIFY_STACK_SIZE=16384 -sEXIT_RUNTIME=1 -sINVOKE_RUN=0
  -sALLOW_MEMORY_GROWTH=1 -sFILESYSTEM=0 -sDYNAMIC_EXECUTION=0
  "-sEXPORTED_FUNCTIONS=['_main','_malloc','_free']"
  "-sEXPORTED_RUNTIME_METHODS=['callMain','UTF8ToString','stringToUTF8','lengthBytesUTF8']")
# ASYNCIFY instruments every function from which it cannot rule out a call that sleeps,
# and an indirect call is such a call to it: operator new calls the new handler through a
# pointer. So the SIMD lanes' walk from jackpot to jackpot, whose only calls out are the
# batch fill and, as a chain longer than the histogram's cells ends, settle_jackpot
# growing the histogram, would carry asyncify's checks on its hot path (the spin core 3%
# slower in Chromium). These functions are left out: none of them writes, the only way to
# the sleep, and the program sets no new handler, so none of them can reach it. (The
# names are those of the module's name section; a pattern that matches nothing is only
# warned of.)
set(zetpa_simd_asyncify_removed
  "-sASYNCIFY_REMOVE=['*::lane_walk<*>::walk_jackpots*','*::jackpot_tally::settle_in*','zetpa::finish_chain*']")
set(zetpa_module_files)
set(zetpa_module_targets)
foreach(module ${zetpa_modules})
  add_executable(${module}_module zetpa.cpp web/page_exports.cpp web/path_exports.cpp
    web/evening_events.cpp)
  zetpa_link_module(${module}_module ${module})
  target_link_options(${module}_module PRIVATE ${zetpa_module_options})
  if(module MATCHES "-simd$")
    target_link_options(${module}_module PRIVATE ${zetpa_simd_asyncify_removed})
  endif()
  list(APPEND zetpa_module_targets ${module}_module)
endforeach()
zetpa_survey_module(zetpa-survey)
list(APPEND zetpa_module_targets zetpa-survey_module zetpa_survey_simd)
foreach(module ${zetpa_modules} ${zetpa_survey_modules})
  list(APPEND zetpa_module_files ${module}.js ${module}.wasm)
endforeach()

include(ExternalProject)
ExternalProject_Add(zetpa_survey_simd
  SOURCE_DIR "${CMAKE_SOURCE_DIR}"
  BINARY_DIR "${CMAKE_BINARY_DIR}/survey-simd"
  CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE} -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
             -DZETPA_WASM_EXCEPTIONS=ON -DZETPA_TESTS=OFF -DZETPA_BENCHMARKS=OFF
             -DZETPA_PAGE_DIR=${ZETPA_WEB_DIR}
  BUILD_COMMAND ${CMAKE_COMMAND} --build . --target zetpa-survey-simd_module
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS "${ZETPA_WEB_DIR}/zetpa-survey-simd.js" "${ZETPA_WEB_DIR}/zetpa-survey-simd.wasm"
  INSTALL_COMMAND "")

# The modules the page may load, made from the lists above: the page and its workers load
# no script whose name is not in them, whatever the address asks for. The survey's module
# of a run's module is the one at the same place in its list.
function(zetpa_quoted_list out)
  list(TRANSFORM ARGN PREPEND "'")
  list(TRANSFORM ARGN APPEND "'")
  list(JOIN ARGN ", " joined)
  set(${out} "${joined}" PARENT_SCOPE)
endfunction()
zetpa_quoted_list(quoted_modules ${zetpa_modules})
zetpa_quoted_list(quoted_survey_modules ${zetpa_survey_modules})
file(GENERATE OUTPUT "${ZETPA_WEB_DIR}/modules.js" CONTENT
  "// Made by the build from its lists of modules: the only ones the page loads.\nexport const module_names = Object.freeze([${quoted_modules}]);\nexport const survey_module_names = Object.freeze([${quoted_survey_modules}]);\n")

# The page's own files, copied beside the modules: the entry and its controller and store,
# a view per subject, the calls into the modules, the workers.
set(zetpa_page_files index.html page.css main.js controller.js store.js labels.js
  command_line.js wasm.js page_view.js controls_view.js console_view.js survey_view.js
  find_view.js charts.js sgr.js run_process.js run_worker.js run_output.js survey_pool.js
  path_survey.js survey_worker.js evening.js evening_view.js band_worker.js answer_view.js tables.js)
set(page_copies)
foreach(file ${zetpa_page_files})
  add_custom_command(OUTPUT "${ZETPA_WEB_DIR}/${file}"
    COMMAND ${CMAKE_COMMAND} -E copy "${CMAKE_SOURCE_DIR}/web/${file}" "${ZETPA_WEB_DIR}/${file}"
    DEPENDS "web/${file}" VERBATIM)
  list(APPEND page_copies "${ZETPA_WEB_DIR}/${file}")
endforeach()
add_custom_target(zetpa_page ALL DEPENDS ${page_copies})

# The folder as one ZIP beside the other packages, for any static host.
set(zetpa_web_zip "${CMAKE_BINARY_DIR}/package/zetpa-${PROJECT_VERSION}-web.zip")
add_custom_command(OUTPUT "${zetpa_web_zip}"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_BINARY_DIR}/package"
  COMMAND ${CMAKE_COMMAND} -E chdir "${ZETPA_WEB_DIR}" ${CMAKE_COMMAND} -E tar cf
          "${zetpa_web_zip}" --format=zip ${zetpa_page_files} modules.js ${zetpa_module_files}
  DEPENDS ${page_copies} "${ZETPA_WEB_DIR}/modules.js" ${zetpa_module_targets} VERBATIM)
add_custom_target(zetpa_web_zip ALL DEPENDS "${zetpa_web_zip}")

if(ZETPA_TESTS)
  include(cmake/web_tests.cmake)
endif()
