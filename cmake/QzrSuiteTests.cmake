# Run by CTest before the tests (through the directory's test include file): lists the test
# suites of one GoogleTest program and writes one CTest test per suite. A suite runs in one
# process, which saves starting the program once per test; GoogleTest's output still names
# each failing test.
#   -DEXE=program -DOUT=file.cmake -DPREFIX=name. -DDIR=working-folder [-DCOSTS=file.cmake]
# COSTS sets QZR_SUITE_COST_<test> for the suites that run long: CTest starts those first, so a
# fresh build folder (which has no timings of earlier runs) does not end on one long suite;
# QZR_SUITE_TIMEOUT_<test>, the time limit of a suite that needs more than 300 s on loaded
# cores; and QZR_WAITING_TESTS, the suites that mostly wait, which take a "waits" slot of
# CTest's resources where every other suite takes a "cpus" one.
cmake_policy(SET CMP0057 NEW)  # if(... IN_LIST ...)
if(COSTS)
  include("${COSTS}")
endif()
execute_process(COMMAND "${EXE}" --gtest_list_tests
                OUTPUT_VARIABLE listing RESULT_VARIABLE rc TIMEOUT 60)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "listing the tests of ${EXE} failed (${rc}):\n${listing}")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(script "")
foreach(line IN LISTS lines)
  # Suite lines start in the first column: "Suite." or "Prefix/Suite.  # TypeParam = ...".
  if(line MATCHES "^([^ #][^ ]*)\\.")
    set(suite "${CMAKE_MATCH_1}")
    set(test "${PREFIX}${suite}")
    set(timeout 300)
    if(DEFINED "QZR_SUITE_TIMEOUT_${test}")
      set(timeout "${QZR_SUITE_TIMEOUT_${test}}")
    endif()
    string(APPEND script
      "add_test([==[${test}]==] [==[${EXE}]==] [==[--gtest_filter=${suite}.*]==])\n"
      "set_tests_properties([==[${test}]==] PROPERTIES TIMEOUT ${timeout} WORKING_DIRECTORY [==[${DIR}]==])\n")
    if(DEFINED "QZR_SUITE_COST_${test}")
      string(APPEND script "set_tests_properties([==[${test}]==] PROPERTIES COST ${QZR_SUITE_COST_${test}})\n")
    endif()
    if(test IN_LIST QZR_WAITING_TESTS)
      string(APPEND script "set_tests_properties([==[${test}]==] PROPERTIES RESOURCE_GROUPS waits:1)\n")
    else()
      string(APPEND script "set_tests_properties([==[${test}]==] PROPERTIES RESOURCE_GROUPS cpus:1)\n")
    endif()
  endif()
endforeach()
file(WRITE "${OUT}" "${script}")
