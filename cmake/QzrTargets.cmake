# qzr_library(name folder DEPS ...): one static library per source folder, sources found by
# glob so new files join without editing this file. A folder without sources yet makes no
# target; later DEPS naming it are skipped the same way.
set(QZR_PCH_HEADER "${CMAKE_SOURCE_DIR}/cmake/qzr_pch.h")

function(qzr_existing_targets out)
  set(result)
  foreach(dep IN LISTS ARGN)
    if(TARGET ${dep} OR NOT dep MATCHES "^qzr_")
      list(APPEND result ${dep})
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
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
  target_precompile_headers(${name} PRIVATE "${QZR_PCH_HEADER}")
endfunction()

# qzr_test(name folder DEPS ...): one GoogleTest binary for the tests of a folder.
function(qzr_test name folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp")
  if(NOT sources)
    return()
  endif()
  qzr_existing_targets(deps ${ARG_DEPS})
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${deps} qzr_testsupport GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE QZR_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                             QZR_FIXTURE_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures")
  target_precompile_headers(${name} PRIVATE "${QZR_PCH_HEADER}" <gtest/gtest.h>)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT 300)
endfunction()
