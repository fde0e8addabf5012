# Compiler settings shared by every target.
find_program(QZR_CCACHE ccache)
if(QZR_CCACHE)
  # The base folder makes hits shareable between checkouts of the tree.
  set(CMAKE_C_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} ${QZR_CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_C_COMPILER_LAUNCHER})
endif()

add_compile_options(-Wall -Wextra -Wno-unused-parameter)
if(QZR_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
# ThreadSanitizer: the test run builds test_comm this way in a tree of its own
# (scripts/test.sh), so races between the links' queues, the network threads and the main
# loop fail the run.
if(QZR_TSAN)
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
