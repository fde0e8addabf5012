# Debian packages the build uses (installed by scripts/deps.sh).
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(plist REQUIRED IMPORTED_TARGET libplist-2.0)
pkg_check_modules(nettle REQUIRED IMPORTED_TARGET nettle)
pkg_check_modules(icu REQUIRED IMPORTED_TARGET icu-i18n icu-uc)
pkg_check_modules(zlib REQUIRED IMPORTED_TARGET zlib)
# libdeflate inflates answer bodies (whole buffers); its archive is linked when present, so
# the client maps no further shared library at start.
find_path(QZR_LIBDEFLATE_INCLUDE_DIR libdeflate.h REQUIRED)
find_library(QZR_LIBDEFLATE_LIBRARY NAMES libdeflate.a deflate REQUIRED)
add_library(Qzr::libdeflate UNKNOWN IMPORTED)
set_target_properties(Qzr::libdeflate PROPERTIES IMPORTED_LOCATION "${QZR_LIBDEFLATE_LIBRARY}"
                      INTERFACE_INCLUDE_DIRECTORIES "${QZR_LIBDEFLATE_INCLUDE_DIR}")
pkg_check_modules(sqlite3 REQUIRED IMPORTED_TARGET sqlite3)
pkg_check_modules(curl REQUIRED IMPORTED_TARGET libcurl)
pkg_check_modules(pangocairo REQUIRED IMPORTED_TARGET pangocairo cairo)
pkg_check_modules(sdl2 IMPORTED_TARGET sdl2)
# Document previews: PDF pages rendered by poppler into Cairo surfaces.
pkg_check_modules(poppler REQUIRED IMPORTED_TARGET poppler-glib)
# Pictures from servers: JPEG (libjpeg-turbo) and GIF (giflib); PNG goes through Cairo.
find_package(JPEG REQUIRED)
find_package(GIF REQUIRED)
find_package(fmt REQUIRED)

# Libraries opened with dlopen when first needed (sys::LoadedLibraries) instead of linked:
# libcurl with its TLS, LDAP and Kerberos dependencies, and Pango, Cairo (with its X11
# libraries) and the picture decoders, about 60 shared libraries a run that never loads a
# URL or draws would otherwise map and link at start. Each QzrLoaded:: target gives the
# headers and a definition NAME="soname:soname..." of the files to open, taken from the
# libraries the build found.
function(qzr_loaded_libraries target define)
  cmake_parse_arguments(ARG "" "" "INCLUDES;LIBRARIES" ${ARGN})
  set(names)
  foreach(library IN LISTS ARG_LIBRARIES)
    execute_process(COMMAND "${CMAKE_READELF}" -d "${library}" OUTPUT_VARIABLE dynamic
                    ERROR_QUIET RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0 OR NOT dynamic MATCHES "Library soname: \\[([^]]+)\\]")
      message(FATAL_ERROR "cannot read the file name (SONAME) of ${library}")
    endif()
    list(APPEND names "${CMAKE_MATCH_1}")
  endforeach()
  list(JOIN names ":" joined)
  add_library(${target} INTERFACE IMPORTED)
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${ARG_INCLUDES}"
                        INTERFACE_COMPILE_DEFINITIONS "${define}=\"${joined}\""
                        INTERFACE_LINK_LIBRARIES "${CMAKE_DL_LIBS}")
endfunction()
if(NOT CMAKE_READELF)
  find_program(CMAKE_READELF readelf REQUIRED)
endif()
qzr_loaded_libraries(QzrLoaded::curl QZR_CURL_LIBRARIES
                     INCLUDES ${curl_INCLUDE_DIRS} LIBRARIES ${curl_LINK_LIBRARIES})
qzr_loaded_libraries(QzrLoaded::drawing QZR_DRAWING_LIBRARIES
                     INCLUDES ${pangocairo_INCLUDE_DIRS} ${JPEG_INCLUDE_DIRS} ${GIF_INCLUDE_DIRS}
                     LIBRARIES ${pangocairo_LINK_LIBRARIES} ${JPEG_LIBRARIES} ${GIF_LIBRARIES})
# poppler-glib: opened when the first PDF is previewed (platform/gfx/pdf_library.h).
qzr_loaded_libraries(QzrLoaded::poppler QZR_POPPLER_LIBRARIES
                     INCLUDES ${poppler_INCLUDE_DIRS} LIBRARIES ${poppler_LINK_LIBRARIES})
# ICU: opened on the first date format or text conversion (platform/sys/icu_calls.h); its
# relocations were a fifth of the dynamic loader's work at every start.
qzr_loaded_libraries(QzrLoaded::icu QZR_ICU_LIBRARIES
                     INCLUDES ${icu_INCLUDE_DIRS} LIBRARIES ${icu_LINK_LIBRARIES})
# SQLite: opened on the first call of the stock database (src/core/qzr_data_base.cpp).
qzr_loaded_libraries(QzrLoaded::sqlite3 QZR_SQLITE_LIBRARIES
                     INCLUDES ${sqlite3_INCLUDE_DIRS} LIBRARIES ${sqlite3_LINK_LIBRARIES})
# SDL2 for the desktop window: opened when a window is made, since with its video and audio
# back ends it is about 50 shared libraries a headless run would otherwise map at start.
if(sdl2_FOUND)
  qzr_loaded_libraries(QzrLoaded::sdl2 QZR_SDL2_LIBRARIES
                       INCLUDES ${sdl2_INCLUDE_DIRS} LIBRARIES ${sdl2_LINK_LIBRARIES})
endif()
# The web engine (WebKitGTK), linked only by its own program qzr-webengine, which the client
# starts when its first web view loads (platform/webengine).
pkg_check_modules(webkit IMPORTED_TARGET webkit2gtk-4.1)
pkg_check_modules(webkit_extension IMPORTED_TARGET webkit2gtk-web-extension-4.1)
find_package(nlohmann_json REQUIRED)
find_package(Boost REQUIRED)
if(QZR_BUILD_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
find_package(benchmark QUIET)
