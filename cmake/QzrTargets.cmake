# qzr_library(name folder DEPS ... [PRIVATE ...]): one static library per source folder,
# sources found by glob so new files join without editing this file. A folder without
# sources yet makes no target; DEPS naming it are skipped the same way until it has one.
#
# The library graph: every library, program and test program is declared with the folder it
# owns and the libraries it uses (DEPS are linked PUBLIC, PRIVATE ones privately). A DEPS
# entry must name a library declared before it, so declaring the libraries lowest layer
# first keeps the graph acyclic. The declarations are written to qzr_layers.txt in the build
# folder, which scripts/check_layers.py reads to check every #include against them.
#
option(QZR_UNITY "Compile sources in unity batches" ON)
# Most of a batch's time is parsing the headers, which a larger batch parses fewer times: 64
# files a batch puts each library in one batch (a clean build of the libraries takes about a
# tenth less CPU with 32 than with 16, the test programs about a quarter less). A test
# program is one batch whatever its size (0: every source in one). An edit recompiles the
# whole batch; -DQZR_UNITY=OFF is the quick way to iterate on a few files.
set(QZR_UNITY_BATCH 64 CACHE STRING "Source files per unity batch of a library or program")
set(QZR_TEST_UNITY_BATCH 0 CACHE STRING "Source files per unity batch of a test program (0: all)")
if(QZR_UNITY AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # In a batch every source is an included file, so GCC would warn about each test fixture
  # in an anonymous namespace as if it were declared in a header.
  add_compile_options(-Wno-subobject-linkage)
endif()
# Test programs are compiled without optimisation: they run briefly, and -O0 compiles faster.
set(QZR_TEST_OPT "-O0" CACHE STRING "Optimisation flags of the test programs")
# The libraries share one precompiled header of the standard, fmt and JSON headers nearly every
# file includes, and the test programs one with GoogleTest besides, instead of each batch
# parsing them again: a clean build takes about a tenth less CPU time. Every file still
# includes what it uses (scripts/check-includes.sh compiles each alone, without them).
option(QZR_PCH "Give the libraries and the test programs shared precompiled headers" ON)
set(QZR_PCH_HEADERS
    <algorithm> <array> <atomic> <chrono> <cmath> <condition_variable> <cstddef> <cstdint>
    <cstdio> <cstdlib> <cstring> <deque> <filesystem> <fstream> <functional> <map> <memory>
    <mutex> <optional> <set> <sstream> <string> <string_view> <thread> <unordered_map>
    <utility> <vector> <fmt/format.h> <nlohmann/json.hpp>)
# The simulator's engine is the test server, not part of the client: -O1 compiles it in about
# a fifth less time and serves the suites as quickly. A tree that builds the benchmarks keeps
# it at the build type's level, since they measure its serving path.
set(QZR_SIM_OPT "-O1" CACHE STRING "Optimisation flags of the simulator engine in a tree without benchmarks")

# Records a unit of the library graph; fails when a dependency is not declared before it.
function(qzr_declare name folder)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE" ${ARGN})
  get_property(declared GLOBAL PROPERTY QZR_UNITS)
  if(name IN_LIST declared)
    message(FATAL_ERROR "${name} is declared twice")
  endif()
  foreach(dep IN LISTS ARG_DEPS ARG_PRIVATE)
    if(dep MATCHES "^qzr_" AND NOT dep IN_LIST declared)
      message(FATAL_ERROR "${name} uses ${dep}, which is not declared before it "
                          "(libraries are declared lowest layer first)")
    endif()
  endforeach()
  set_property(GLOBAL APPEND PROPERTY QZR_UNITS ${name})
  set_property(GLOBAL PROPERTY QZR_UNIT_FOLDER_${name} "${folder}")
  set_property(GLOBAL PROPERTY QZR_UNIT_DEPS_${name} "${ARG_DEPS}")
  set_property(GLOBAL PROPERTY QZR_UNIT_PRIVATE_${name} "${ARG_PRIVATE}")
endfunction()

# Writes the declared graph, one unit a line: name|folder|deps|private deps (lists with ;).
function(qzr_write_layers file)
  get_property(units GLOBAL PROPERTY QZR_UNITS)
  set(text "")
  foreach(unit IN LISTS units)
    get_property(folder GLOBAL PROPERTY QZR_UNIT_FOLDER_${unit})
    get_property(deps GLOBAL PROPERTY QZR_UNIT_DEPS_${unit})
    get_property(private GLOBAL PROPERTY QZR_UNIT_PRIVATE_${unit})
    string(APPEND text "${unit}|${folder}|${deps}|${private}\n")
  endforeach()
  file(CONFIGURE OUTPUT "${file}" CONTENT "${text}" @ONLY)
endfunction()

# The entries of ARGN that are targets or not project libraries: declared libraries without
# sources yet are left out. An undeclared project library is an error (a misspelt name).
function(qzr_existing_targets out)
  get_property(declared GLOBAL PROPERTY QZR_UNITS)
  set(result)
  foreach(dep IN LISTS ARGN)
    if(dep MATCHES "^qzr_" AND NOT dep IN_LIST declared)
      message(FATAL_ERROR "${dep} is not a declared library")
    endif()
    if(TARGET ${dep} OR NOT dep MATCHES "^qzr_")
      list(APPEND result ${dep})
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# Compiles the sources of `target` in unity batches of QZR_UNITY_BATCH files, or of `batch`.
function(qzr_build_setup target)
  set(batch ${QZR_UNITY_BATCH})
  if(ARGC GREATER 1)
    set(batch ${ARGV1})
  endif()
  if(QZR_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${batch})
  endif()
endfunction()

function(qzr_library name folder)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE" ${ARGN})
  qzr_declare(${name} ${folder} DEPS ${ARG_DEPS} PRIVATE ${ARG_PRIVATE})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       "${CMAKE_SOURCE_DIR}/${folder}/*.cpp" "${CMAKE_SOURCE_DIR}/${folder}/*.c")
  if(NOT sources)
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}" "${CMAKE_SOURCE_DIR}/src")
  target_compile_definitions(${name} PUBLIC QZR_RESOURCE_DIR="${QZR_RESOURCE_DIR}")
  qzr_existing_targets(deps ${ARG_DEPS})
  qzr_existing_targets(private ${ARG_PRIVATE})
  target_link_libraries(${name} PUBLIC ${deps} PRIVATE ${private})
  qzr_build_setup(${name})
  qzr_precompiled_headers(${name} LIBRARY)
endfunction()

# qzr_program(name folder SOURCES ... DEPS ...): a program made of sources in `folder`.
function(qzr_program name folder)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  qzr_declare(${name} ${folder} DEPS ${ARG_DEPS})
  qzr_existing_targets(deps ${ARG_DEPS})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${deps})
  target_include_directories(${name} PRIVATE "${CMAKE_SOURCE_DIR}" "${CMAKE_SOURCE_DIR}/src")
  target_compile_definitions(${name} PRIVATE QZR_RESOURCE_DIR="${QZR_RESOURCE_DIR}")
  qzr_build_setup(${name})
endfunction()

# The registering libraries, lowest first: each exports one function that registers the
# registering libraries it links, then its own page classes and hooks, and notes its name in
# the class registry.
set(QZR_REGISTRATIONS
    "qzr_framework|framework/qzr_framework_registration.h|qzrRegisterFrameworkClasses"
    "qzr_quotes|quotes/qzr_quotes_registration.h|qzrRegisterQuotesClasses"
    "qzr_trade|trade/qzr_trade_registration.h|qzrRegisterTradeClasses"
    "qzr_web|web/qzr_web_registration.h|qzrRegisterWebClasses"
    "qzr_margin|margin/qzr_margin_registration.h|qzrRegisterMarginClasses"
    "qzr_fund|fund/qzr_fund_registration.h|qzrRegisterFundClasses"
    "qzr_shell|shell/qzr_shell_registration.h|qzrRegisterShellClasses"
    "qzr_app|app_registration.h|qzrRegisterApplicationClasses")

# The declared project units that ARGN use, directly or through their DEPS, ARGN included.
function(qzr_closure out)
  set(result)
  set(todo ${ARGN})
  while(todo)
    list(POP_FRONT todo unit)
    if(NOT unit MATCHES "^qzr_" OR unit IN_LIST result)
      continue()
    endif()
    list(APPEND result ${unit})
    get_property(deps GLOBAL PROPERTY QZR_UNIT_DEPS_${unit})
    list(APPEND todo ${deps})
  endwhile()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# Writes the test program `name`'s registration (tests/program/linked_registration.h) from the
# libraries in ARGN: it calls the registration of each registering library linked that no
# other linked one registers, and lists every registering library linked, for the check.
# Sets `out` to the generated source, and `registers` to whether there is anything to register.
function(qzr_linked_registration name out registers)
  qzr_closure(linked ${ARGN})
  set(all)
  set(below)
  foreach(row IN LISTS QZR_REGISTRATIONS)
    string(REPLACE "|" ";" fields "${row}")
    list(GET fields 0 library)
    if(library IN_LIST linked)
      list(APPEND all ${library})
      get_property(deps GLOBAL PROPERTY QZR_UNIT_DEPS_${library})
      qzr_closure(reached ${deps})
      list(APPEND below ${reached})
    endif()
  endforeach()
  set(includes "")
  set(calls "")
  set(names)
  foreach(row IN LISTS QZR_REGISTRATIONS)
    string(REPLACE "|" ";" fields "${row}")
    list(GET fields 0 library)
    list(GET fields 1 header)
    list(GET fields 2 function)
    if(library IN_LIST all)
      list(APPEND names "\"${library}\"")
      if(NOT library IN_LIST below)
        string(APPEND includes "#include \"${header}\"\n")
        string(APPEND calls "  ${function}();\n")
      endif()
    endif()
  endforeach()
  list(JOIN names ", " names)
  set(file "${CMAKE_CURRENT_BINARY_DIR}/${name}_linked_registration.cpp")
  file(CONFIGURE OUTPUT "${file}" CONTENT
"// Written by CMake from the libraries ${name} links.
#include \"program/linked_registration.h\"
${includes}
void qzrtest::registerLinkedLibraries() {
${calls}}

std::set<std::string> qzrtest::linkedRegisteringLibraries() { return {${names}}; }
" @ONLY)
  set(${out} "${file}" PARENT_SCOPE)
  if(all)
    set(${registers} TRUE PARENT_SCOPE)
  else()
    set(${registers} FALSE PARENT_SCOPE)
  endif()
endfunction()

# qzr_test(name folder [OWN_MAIN] DEPS ...): one GoogleTest binary for the tests of a folder.
# Its main (tests/program/test_main.cpp, or the folder's own with OWN_MAIN) registers the
# registering libraries it links before the tests run, and a test checks that it did.
function(qzr_test name folder)
  cmake_parse_arguments(ARG "OWN_MAIN" "" "DEPS" ${ARGN})
  file(RELATIVE_PATH tests_folder "${CMAKE_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}/${folder}")
  set(gtest GTest::gtest)
  qzr_declare(${name} ${tests_folder} DEPS ${ARG_DEPS} qzr_testsupport GTest::gmock ${gtest})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp")
  if(NOT sources OR (QZR_TEST_TARGETS AND NOT name IN_LIST QZR_TEST_TARGETS))
    return()
  endif()
  qzr_linked_registration(${name} registration registers ${ARG_DEPS})
  list(APPEND sources "${registration}")
  if(NOT ARG_OWN_MAIN)
    list(APPEND sources "${CMAKE_SOURCE_DIR}/tests/program/test_main.cpp")
  endif()
  if(registers)
    list(APPEND sources "${CMAKE_SOURCE_DIR}/tests/program/linked_registration_test.cpp")
  endif()
  qzr_existing_targets(deps ${ARG_DEPS})
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${deps} qzr_testsupport GTest::gmock ${gtest})
  target_compile_definitions(${name} PRIVATE QZR_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                             QZR_FIXTURE_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures")
  target_compile_options(${name} PRIVATE ${QZR_TEST_OPT})
  qzr_build_setup(${name} ${QZR_TEST_UNITY_BATCH})
  qzr_precompiled_headers(${name} TEST)
  qzr_add_suite_tests(${name})
endfunction()

# qzr_precompiled_headers(target LIBRARY|TEST): `target` uses the shared precompiled header of
# the libraries or of the test programs (QZR_PCH). A precompiled header serves only targets
# compiled with options like its own (optimised or not, position-independent code or
# executable), so each has an owner compiled as its users are: a library for the libraries
# (at the build type's optimisation; a library compiled at another optimising level uses it
# too), a program for the test programs (-O0, PIE). A target's own definitions (folders, file
# names) may differ from the owner's: these headers do not use them.
function(qzr_precompiled_headers target kind)
  # The fuzz build gives its libraries options of their own (sanitizers, coverage, -O0), which
  # one shared header cannot match.
  if(NOT QZR_PCH OR QZR_BUILD_FUZZ)
    return()
  endif()
  if(kind STREQUAL "LIBRARY")
    set(owner qzr_library_pch)
  else()
    set(owner qzr_test_pch)
  endif()
  if(NOT TARGET ${owner})
    if(kind STREQUAL "LIBRARY")
      add_library(${owner} STATIC "${CMAKE_SOURCE_DIR}/cmake/pch_owner.cpp")
      target_link_libraries(${owner} PRIVATE fmt::fmt nlohmann_json::nlohmann_json)
      target_precompile_headers(${owner} PRIVATE ${QZR_PCH_HEADERS})
    else()
      add_executable(${owner} EXCLUDE_FROM_ALL "${CMAKE_SOURCE_DIR}/cmake/pch_owner.cpp")
      target_link_libraries(${owner} PRIVATE GTest::gtest fmt::fmt nlohmann_json::nlohmann_json)
      target_compile_options(${owner} PRIVATE ${QZR_TEST_OPT})
      target_precompile_headers(${owner} PRIVATE ${QZR_PCH_HEADERS} <gtest/gtest.h>)
    endif()
    # The header names the folder it was made in, so it is always compiled, never taken from
    # ccache (a cached one could name another checkout's folder). Made without the headers'
    # times in it, a header made again from the same headers is the same file, and the files
    # compiled with it stay in ccache.
    set_target_properties(${owner} PROPERTIES CXX_COMPILER_LAUNCHER "")
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
      target_compile_options(${owner} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
    endif()
  endif()
  target_precompile_headers(${target} REUSE_FROM ${owner})
endfunction()

# One CTest test per GoogleTest suite of `target`, listed when CTest runs (the program is
# asked for its suites again only after it was rebuilt).
function(qzr_add_suite_tests target)
  set(list_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake")
  string(REGEX REPLACE "^test_" "" prefix "${target}")
  file(GENERATE OUTPUT "${include_file}" CONTENT
"if(NOT EXISTS [==[${list_file}]==] OR [==[$<TARGET_FILE:${target}>]==] IS_NEWER_THAN [==[${list_file}]==]
   OR [==[${CMAKE_SOURCE_DIR}/tests/suite_costs.cmake]==] IS_NEWER_THAN [==[${list_file}]==])
  execute_process(COMMAND [==[${CMAKE_COMMAND}]==] -DEXE=$<TARGET_FILE:${target}> -DOUT=${list_file}
                          -DPREFIX=${prefix}. -DDIR=${CMAKE_CURRENT_BINARY_DIR}
                          -DCOSTS=${CMAKE_SOURCE_DIR}/tests/suite_costs.cmake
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
