# Compiler settings shared by every target.
find_program(QZR_CCACHE ccache)
if(QZR_CCACHE)
  # The base folder makes hits shareable between checkouts of the tree. A file compiled with a
  # precompiled header (QZR_PCH) is cached only with this sloppiness; its hits are then within
  # one build folder, the header being that folder's own.
  set(CMAKE_C_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}
      CCACHE_SLOPPINESS=pch_defines,time_macros ${QZR_CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_C_COMPILER_LAUNCHER})
endif()

add_compile_options(-Wall -Wextra -Wno-unused-parameter)
if(QZR_SANITIZE AND QZR_SANITIZE_THREAD)
  message(FATAL_ERROR "QZR_SANITIZE and QZR_SANITIZE_THREAD cannot be combined")
endif()
if(QZR_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
# ThreadSanitizer, for the suites that run work on queues, sockets and the simulator's
# threads (for example: cmake -DQZR_SANITIZE_THREAD=ON, then build/tests/test_web). The test
# run builds test_comm this way in a tree of its own (scripts/test.sh).
if(QZR_SANITIZE_THREAD)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# Where the programs find their resources when run from the build tree.
set(QZR_RESOURCE_DIR "${CMAKE_SOURCE_DIR}/resources")

# lld links the large test programs several times faster than the default linker.
include(CheckLinkerFlag)
check_linker_flag(CXX "-fuse-ld=lld" QZR_HAVE_LLD)
if(QZR_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
endif()
