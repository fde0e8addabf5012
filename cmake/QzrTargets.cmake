# qzr_library(name folder DEPS ...): one static library per source folder, sources found by
# glob so new files join without editing this file. A folder without sources yet makes no
# target; later DEPS naming it are skipped the same way.
#
# Build cost: sources compile in unity batches of QZR_UNITY_BATCH files, which shares the
# parsing and template work of the common headers (a precompiled header measured slower on
# top of that). Every file includes what it uses (scripts/check-includes.sh), so QZR_UNITY=OFF
# builds too: slower from clean, but a one-file change then recompiles only that file.
option(QZR_UNITY "Compile sources in unity batches" ON)
set(QZR_UNITY_BATCH 8 CACHE STRING "Source files per unity batch")
if(QZR_UNITY AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # In a batch every source is an included file, so GCC would warn about each test fixture
  # in an anonymous namespace as if it were declared in a header.
  add_compile_options(-Wno-subobject-linkage)
endif()
# Test programs are compiled without optimisation: they run briefly, and -O0 compiles faster.
set(QZR_TEST_OPT "-O0" CACHE STRING "Optimisation flags of the test programs")

function(qzr_existing_targets out)
  set(result)
  foreach(dep IN LISTS ARGN)
    if(TARGET ${dep} OR NOT dep MATCHES "^qzr_")
      list(APPEND result ${dep})
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# Compiles the sources of `target` in unity batches.
function(qzr_build_setup target)
  if(QZR_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${QZR_UNITY_BATCH})
  endif()
endfunction()

function(qzr_library name folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       "${CMAKE_SOURCE_DIR}/${folder}/*.cpp" "${CMAKE_SOURCE_DIR}/${folder}/*.c")
  if(NOT sources)
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}" "${CMAKE_SOURCE_DIR}/src")
  target_compile_definitions(${name} PUBLIC QZR_RESOURCE_DIR="${QZR_RESOURCE_DIR}")
  qzr_existing_targets(deps ${ARG_DEPS})
  target_link_libraries(${name} PUBLIC ${deps})
  qzr_build_setup(${name})
endfunction()

# qzr_test(name folder [OWN_MAIN] DEPS ...): one GoogleTest binary for the tests of a folder.
# OWN_MAIN: the folder has its own main() (one that calls the registration function of the
# libraries the binary links before the tests run); otherwise GoogleTest's main is linked.
function(qzr_test name folder)
  cmake_parse_arguments(ARG "OWN_MAIN" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp")
  if(NOT sources)
    return()
  endif()
  qzr_existing_targets(deps ${ARG_DEPS})
  add_executable(${name} ${sources})
  if(ARG_OWN_MAIN)
    target_link_libraries(${name} PRIVATE ${deps} qzr_testsupport GTest::gmock GTest::gtest)
  else()
    target_link_libraries(${name} PRIVATE ${deps} qzr_testsupport GTest::gmock GTest::gtest_main)
  endif()
  target_compile_definitions(${name} PRIVATE QZR_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                             QZR_FIXTURE_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures")
  target_compile_options(${name} PRIVATE ${QZR_TEST_OPT})
  qzr_build_setup(${name})
  qzr_add_suite_tests(${name})
endfunction()

# One CTest test per GoogleTest suite of `target`, listed when CTest runs (the program is
# asked for its suites again only after it was rebuilt).
function(qzr_add_suite_tests target)
  set(list_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake")
  string(REGEX REPLACE "^test_" "" prefix "${target}")
  file(GENERATE OUTPUT "${include_file}" CONTENT
"if(NOT EXISTS [==[${list_file}]==] OR [==[$<TARGET_FILE:${target}>]==] IS_NEWER_THAN [==[${list_file}]==])
  execute_process(COMMAND [==[${CMAKE_COMMAND}]==] -DEXE=$<TARGET_FILE:${target}> -DOUT=${list_file}
                          -DPREFIX=${prefix}. -DDIR=${CMAKE_CURRENT_BINARY_DIR}
                          -P [==[${CMAKE_SOURCE_DIR}/cmake/QzrSuiteTests.cmake]==]
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR \"could not list the tests of ${target}\")
  endif()
endif()
include([==[${list_file}]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
