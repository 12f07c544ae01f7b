# Helpers shared by the folders' CMakeLists.

# Adds the listed folders in the order given. A listed folder that is missing, or a folder below
# this one with a CMakeLists.txt that is not listed (and not added by a listed folder), is a
# configure error, so that no folder silently drops out of the build.
function(quenthora_add_folders)
  foreach(dir ${ARGN})
    add_subdirectory(${dir})
  endforeach()
  file(GLOB found RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
    ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt ${CMAKE_CURRENT_SOURCE_DIR}/*/*/CMakeLists.txt)
  foreach(file ${found})
    get_filename_component(dir ${file} DIRECTORY)
    get_filename_component(parent ${dir} DIRECTORY)
    string(REGEX REPLACE "/.*" "" top ${dir})
    if(NOT dir IN_LIST ARGN AND NOT top IN_LIST QUENTHORA_UNLISTED_FOLDERS
       AND NOT (parent AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${parent}/CMakeLists.txt)
       AND NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${top}/CMakeCache.txt)
      message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR}/${dir} is not in the folder list")
    endif()
  endforeach()
endfunction()

set(QUENTHORA_TEST_BIN_DIR ${CMAKE_BINARY_DIR}/tests-bin)
# Every test runs with a temporary folder and a home folder of the build's own, which the fixture
# "traces" (tests/CMakeLists.txt) empties before the tests and checks after them, with the
# program folder: the tests write nothing into the user's /tmp, home or build/bin.
set(QUENTHORA_TEST_TMP_DIR ${CMAKE_BINARY_DIR}/test-tmp)
set(QUENTHORA_TEST_HOME_DIR ${CMAKE_BINARY_DIR}/test-home)
set(QUENTHORA_TEST_ENVIRONMENT
  "TZ=America/Mexico_City;LC_ALL=C.UTF-8;LANG=C.UTF-8;TMPDIR=${QUENTHORA_TEST_TMP_DIR};HOME=${QUENTHORA_TEST_HOME_DIR};XDG_CONFIG_HOME=${QUENTHORA_TEST_HOME_DIR}/.config;XDG_CACHE_HOME=${QUENTHORA_TEST_HOME_DIR}/.cache;XDG_DATA_HOME=${QUENTHORA_TEST_HOME_DIR}/.local/share;XDG_RUNTIME_DIR=${QUENTHORA_TEST_HOME_DIR}/runtime")

# How long ctest lets one test program run: a guard against a program that hangs, long enough for a
# machine at a load of 60 (several times slower than an idle one), never a measure of speed.
set(QUENTHORA_TEST_TIMEOUT 2400)

# quenthora_add_test(NAME name SOURCES ... LIBS ...)
# One GoogleTest executable, registered with ctest under a fixed time zone and locale, offscreen
# Qt, and the folder of the published reference data.
function(quenthora_add_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS" ${ARGN})
  find_package(GTest REQUIRED)
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gmock GTest::gtest_main)
  target_compile_definitions(${T_NAME} PRIVATE
    QUENTHORA_CFDI_DIR="${QUENTHORA_CFDI_DIR}"
    QUENTHORA_BIN_DIR="${QUENTHORA_BIN_DIR}"
    QUENTHORA_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  # The program's shared libraries live in the program folder (bin/ and bin/Lib), not beside the
  # tests; every test finds them there, whichever of them its libraries bring in.
  set_target_properties(${T_NAME} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${QUENTHORA_TEST_BIN_DIR}
    INSTALL_RPATH "\$ORIGIN/../bin;\$ORIGIN/../bin/Lib")
  add_test(NAME ${T_NAME} COMMAND ${T_NAME} --gtest_brief=1)
  set_tests_properties(${T_NAME} PROPERTIES
    ENVIRONMENT "${QUENTHORA_TEST_ENVIRONMENT};QT_QPA_PLATFORM=offscreen"
    FIXTURES_REQUIRED traces
    TIMEOUT ${QUENTHORA_TEST_TIMEOUT})
endfunction()

# quenthora_add_screen_test(TEST test FILTER pattern): runs the cases of a test executable that
# `pattern` names again on a headless screen of 1366 x 768 pixels, a common laptop's, as the ctest
# entry <test>_1366x768.
function(quenthora_add_screen_test)
  cmake_parse_arguments(S "" "TEST;FILTER" "" ${ARGN})
  add_test(NAME ${S_TEST}_1366x768 COMMAND ${S_TEST} --gtest_brief=1 --gtest_filter=${S_FILTER})
  set_tests_properties(${S_TEST}_1366x768 PROPERTIES
    ENVIRONMENT "${QUENTHORA_TEST_ENVIRONMENT};QT_QPA_PLATFORM=offscreen:configfile=${CMAKE_SOURCE_DIR}/tests/support/screen-1366x768.json"
    FIXTURES_REQUIRED traces
    TIMEOUT ${QUENTHORA_TEST_TIMEOUT})
endfunction()

# quenthora_add_benchmark(NAME name SOURCES ... LIBS ...): a Google Benchmark executable, not a test.
function(quenthora_add_benchmark)
  cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${B_NAME} ${B_SOURCES})
  target_link_libraries(${B_NAME} PRIVATE ${B_LIBS} benchmark::benchmark)
  target_compile_definitions(${B_NAME} PRIVATE
    QUENTHORA_CFDI_DIR="${QUENTHORA_CFDI_DIR}"
    QUENTHORA_BIN_DIR="${QUENTHORA_BIN_DIR}"
    QUENTHORA_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  # Like the tests, the benchmarks find the program's libraries through a search path relative to
  # themselves.
  set_target_properties(${B_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench-bin
    INSTALL_RPATH "\$ORIGIN/../bin;\$ORIGIN/../bin/Lib")
endfunction()

# quenthora_export_dialogs(target): the executable exports its dialog service, so that a library
# it loads (QBX) asks through the very service the program installed.
function(quenthora_export_dialogs target)
  target_link_options(${target} PRIVATE
    -Wl,--export-dynamic-symbol=_Z7Dialogsv -Wl,--export-dynamic-symbol=_Z16ApplicationTitlev)
endfunction()
