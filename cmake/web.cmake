# The page in web/ of the build folder: zetpa compiled to WebAssembly from the same sources
# as the console programs, twice (with the WebAssembly SIMD scan path and without it: the
# page loads the one the browser validates), beside the page's HTML, CSS and JavaScript
# modules. Included from the top CMakeLists.txt when the compiler is emscripten. The build
# writes into its own folder only, so that two web builds never overwrite each other.

set(ZETPA_WEB_DIR "${CMAKE_BINARY_DIR}/web")

# Each module: zetpa's own main, run with the page's arguments in a worker, and the few
# functions the page calls for the command line, the survey and the search for a seed; an
# ES module (its factory the default export) that the page and its module workers import.
# ASYNCIFY lets a run sleep between its slices (platform/descriptors_web.cpp). The glue
# makes no code from text (DYNAMIC_EXECUTION=0), so the page's Content-Security-Policy
# allows WebAssembly ('wasm-unsafe-eval') and no eval.
set(zetpa_module_options
  -sMODULARIZE=1 -sEXPORT_ES6=1 -sEXPORT_NAME=zetpa_module -sENVIRONMENT=web,worker
  -sASYNCIFY=1 -sASYNCIFY_STACK_SIZE=16384 -sEXIT_RUNTIME=1 -sINVOKE_RUN=0
  -sALLOW_MEMORY_GROWTH=1 -sFILESYSTEM=0 -sDYNAMIC_EXECUTION=0
  "-sEXPORTED_FUNCTIONS=['_main','_malloc','_free']"
  "-sEXPORTED_RUNTIME_METHODS=['callMain','UTF8ToString','stringToUTF8','lengthBytesUTF8']")
set(zetpa_modules zetpa zetpa-simd)
set(zetpa_module_files)
set(zetpa_module_targets)
foreach(module ${zetpa_modules})
  set(target "${module}_module")
  list(APPEND zetpa_module_files ${module}.js ${module}.wasm)
  list(APPEND zetpa_module_targets ${target})
  add_executable(${target} zetpa.cpp web/page_exports.cpp web/path_exports.cpp)
  if(module STREQUAL zetpa-simd)
    target_link_libraries(${target} PRIVATE zetpa_cli ${ZETPA_SURVEY_LIBRARIES} zetpa_spin_loop_simd zetpa_warnings)
  else()
    target_link_libraries(${target} PRIVATE zetpa_cli ${ZETPA_SURVEY_LIBRARIES} zetpa_spin_loop zetpa_warnings)
  endif()
  target_link_options(${target} PRIVATE ${zetpa_module_options})
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${module} SUFFIX ".js"
    RUNTIME_OUTPUT_DIRECTORY "${ZETPA_WEB_DIR}")
endforeach()

# The survey's workers, one module beside each of the above: the functions of the page
# alone, with no main and no ASYNCIFY, since they never sleep. ASYNCIFY instruments every
# indirect call that might sleep, and the survey's events are such calls at every jackpot:
# built without it, a survey takes about a third less time.
set(zetpa_survey_module_options
  -sMODULARIZE=1 -sEXPORT_ES6=1 -sEXPORT_NAME=zetpa_module -sENVIRONMENT=web,worker
  -sALLOW_MEMORY_GROWTH=1 -sFILESYSTEM=0 -sDYNAMIC_EXECUTION=0 --no-entry
  "-sEXPORTED_FUNCTIONS=['_malloc','_free']"
  "-sEXPORTED_RUNTIME_METHODS=['UTF8ToString','stringToUTF8','lengthBytesUTF8']")
set(zetpa_survey_modules)
foreach(module ${zetpa_modules})
  string(REPLACE "zetpa" "zetpa-survey" survey_module ${module})
  set(target "${survey_module}_module")
  list(APPEND zetpa_survey_modules ${survey_module})
  list(APPEND zetpa_module_files ${survey_module}.js ${survey_module}.wasm)
  list(APPEND zetpa_module_targets ${target})
  add_executable(${target} web/page_exports.cpp web/path_exports.cpp)
  get_target_property(libraries ${module}_module LINK_LIBRARIES)
  target_link_libraries(${target} PRIVATE ${libraries})
  target_link_options(${target} PRIVATE ${zetpa_survey_module_options})
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${survey_module} SUFFIX ".js"
    RUNTIME_OUTPUT_DIRECTORY "${ZETPA_WEB_DIR}")
endforeach()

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
  find_view.js charts.js run_process.js run_worker.js survey_pool.js path_survey.js
  survey_worker.js)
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
