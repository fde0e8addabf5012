# Fails when the program given names, among the libraries the dynamic loader maps at start,
# one that the client opens only when first needed (libcurl, Pango, Cairo, GLib, HarfBuzz,
# the picture decoders, poppler, SDL2, ICU, SQLite): linking one again would bring back tens of milliseconds of start-up.
#   cmake -DREADELF=... -DPROGRAM=... -P check_needed_libraries.cmake
execute_process(COMMAND "${READELF}" -d "${PROGRAM}" OUTPUT_VARIABLE dynamic RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cannot read the dynamic section of ${PROGRAM}")
endif()
string(REGEX MATCHALL "Shared library: \\[[^]]+\\]" needed "${dynamic}")
if(NOT needed)
  message(FATAL_ERROR "no shared libraries listed for ${PROGRAM}")
endif()
foreach(entry IN LISTS needed)
  if(entry MATCHES "lib(curl|cairo|pango|gobject|glib|harfbuzz|jpeg|gif|poppler|SDL2|icu|sqlite)")
    message(FATAL_ERROR "${PROGRAM} links ${entry} at start; it is opened when first needed")
  endif()
endforeach()
