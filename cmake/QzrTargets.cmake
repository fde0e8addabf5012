# qzr_library(name folder DEPS ...): one static library per source folder, sources found by
# glob so new files join without editing this file. A folder without sources yet makes no
# target; later DEPS naming it are skipped the same way.
#
# Build cost: sources compile in unity batches (QZR_UNITY), and every library shares one
# precompiled header, every test program another (QZR_PCH); each file still includes what it
# uses, so the build also works with both switched off.
option(QZR_UNITY "Compile sources in unity batches" ON)
set(QZR_UNITY_BATCH 16 CACHE STRING "Source files per unity batch")
option(QZR_PCH "Use the shared precompiled headers" ON)
# Test programs are compiled without optimisation: they run briefly, and -O0 compiles faster.
set(QZR_TEST_OPT "-O0" CACHE STRING "Optimisation flags of the test programs")

set(QZR_PCH_HEADER "${CMAKE_SOURCE_DIR}/cmake/qzr_pch.h")
set(QZR_PCH_HOST_SOURCE "${CMAKE_SOURCE_DIR}/cmake/pch_host.cpp")

function(qzr_existing_targets out)
  set(result)
  foreach(dep IN LISTS ARGN)
    if(TARGET ${dep} OR NOT dep MATCHES "^qzr_")
      list(APPEND result ${dep})
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# The two precompiled-header hosts: one for libraries and programs, one for test programs
# (compiled with the tests' flags and GoogleTest).
if(QZR_PCH)
  add_library(qzr_pch_lib OBJECT "${QZR_PCH_HOST_SOURCE}")
  target_link_libraries(qzr_pch_lib PRIVATE fmt::fmt nlohmann_json::nlohmann_json Threads::Threads)
  target_precompile_headers(qzr_pch_lib PRIVATE "${QZR_PCH_HEADER}")
endif()

# Batches sources and shares the precompiled header of `kind` (lib or test) with `target`.
function(qzr_build_setup target kind)
  if(QZR_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${QZR_UNITY_BATCH})
  endif()
  if(QZR_PCH)
    target_precompile_headers(${target} REUSE_FROM qzr_pch_${kind})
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
  qzr_build_setup(${name} lib)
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
  target_compile_options(${name} PRIVATE ${QZR_TEST_OPT})
  qzr_build_setup(${name} test)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT 300)
endfunction()
