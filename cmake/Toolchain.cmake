# Compiler settings shared by every target.
find_program(QZR_CCACHE ccache)
if(QZR_CCACHE)
  # Precompiled headers need ccache's sloppiness for their time stamps and defines.
  set(CMAKE_C_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} ${QZR_CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_C_COMPILER_LAUNCHER})
endif()

add_compile_options(-Wall -Wextra -Wno-unused-parameter)
# Every file is compiled with -pthread (several pkg-config flags add it anyway), so the
# shared precompiled headers match every target that reuses them.
add_compile_options(-pthread)
if(QZR_CCACHE AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(-fpch-preprocess)
endif()
if(QZR_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# Where the programs find their resources when run from the build tree.
set(QZR_RESOURCE_DIR "${CMAKE_SOURCE_DIR}/resources")

# lld links the large test programs several times faster than the default linker.
include(CheckLinkerFlag)
check_linker_flag(CXX "-fuse-ld=lld" QZR_HAVE_LLD)
if(QZR_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
endif()
