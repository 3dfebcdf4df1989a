# The page's tests: headless Chromium from the system drives the page, served from the
# build folder's web/, through puppeteer-core (web/package.json; `npm ci --prefix web`
# installs it, no browser with it). Their screenshots go to web/screenshots there.
# The runs are compared with native zetpa and zetpa-survey, built here for the build
# machine from the same sources.

if(NOT EXISTS "${CMAKE_SOURCE_DIR}/web/node_modules/puppeteer-core/package.json")
  message(FATAL_ERROR "The page's tests need their driver: npm ci --prefix web "
                      "(or configure with -DZETPA_TESTS=OFF to build the page alone)")
endif()

include(ExternalProject)
find_program(ZETPA_NODE node REQUIRED)
find_program(ZETPA_HOST_CXX NAMES c++ g++ clang++ REQUIRED NO_CMAKE_FIND_ROOT_PATH)
ExternalProject_Add(zetpa_native
  SOURCE_DIR "${CMAKE_SOURCE_DIR}"
  BINARY_DIR "${CMAKE_BINARY_DIR}/native"
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=${ZETPA_HOST_CXX}
             -DZETPA_TESTS=OFF -DZETPA_BENCHMARKS=OFF
  BUILD_COMMAND ${CMAKE_COMMAND} --build . --target zetpa zetpa-survey
  BUILD_ALWAYS ON
  INSTALL_COMMAND "")
set(native_zetpa "${CMAKE_BINARY_DIR}/native/zetpa")
set(native_survey "${CMAKE_BINARY_DIR}/native/zetpa-survey")

enable_testing()
set(page_tests "${CMAKE_SOURCE_DIR}/web/tests")
foreach(module ${zetpa_modules})
  add_test(NAME Page.RunsAsNativeZetpa.${module}
           COMMAND ${ZETPA_NODE} ${page_tests}/run_identity_test.mjs ${ZETPA_WEB_DIR}
                   ${native_zetpa} ${module})
  add_test(NAME Page.SurveysAsNativeZetpaSurvey.${module}
           COMMAND ${ZETPA_NODE} ${page_tests}/survey_identity_test.mjs ${ZETPA_WEB_DIR}
                   ${native_survey} ${module})
endforeach()
add_test(NAME Page.AsAPersonUsesIt
         COMMAND ${ZETPA_NODE} ${page_tests}/person_test.mjs ${ZETPA_WEB_DIR} ${native_zetpa})
set_tests_properties(Page.AsAPersonUsesIt PROPERTIES RUN_SERIAL ON)
add_test(NAME Page.HoldsAgainstHostileAddressesAndInputs
         COMMAND ${ZETPA_NODE} ${page_tests}/address_test.mjs ${ZETPA_WEB_DIR} ${native_zetpa}
                 ${native_survey})
add_test(NAME Page.KeepsWhatARunWritesBounded
         COMMAND ${ZETPA_NODE} ${page_tests}/run_output_test.mjs)
add_test(NAME Page.KeepsTheStartOfALongRunsFiles
         COMMAND ${ZETPA_NODE} ${page_tests}/long_run_test.mjs ${ZETPA_WEB_DIR} ${native_zetpa})
add_test(NAME Page.AnswersTheSurveyAndTheSearchPlainly
         COMMAND ${ZETPA_NODE} ${page_tests}/survey_page_test.mjs ${ZETPA_WEB_DIR} ${native_survey})
add_test(NAME Page.SaysHowLongALongSurveyTakes
         COMMAND ${ZETPA_NODE} ${page_tests}/survey_estimate_test.mjs ${ZETPA_WEB_DIR})
include(cmake/web_sim_tests.cmake)
