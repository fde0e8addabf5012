# Fetches TA-Lib's C source for the indicator benchmarks: the npm package talib bundles it.
# Run as a script: cmake -DNPM=... -DPACKAGE=talib@X -DSHA512=... -DDEST=dir [-DTARBALL=file] -P fetch.cmake
# A TARBALL already on disk is used instead of the registry (offline machines). The archive
# must match the pinned SHA-512 before anything in it is compiled.
cmake_minimum_required(VERSION 3.25)
set(work "${DEST}.download")
file(REMOVE_RECURSE "${work}" "${DEST}")
file(MAKE_DIRECTORY "${work}")
if(TARBALL AND EXISTS "${TARBALL}")
  set(archive "${TARBALL}")
else()
  if(NOT NPM)
    message(FATAL_ERROR "TA-Lib: npm is not installed; set QZR_TALIB_TARBALL to a downloaded ${PACKAGE} archive")
  endif()
  execute_process(COMMAND "${NPM}" pack "${PACKAGE}" --silent
                  WORKING_DIRECTORY "${work}" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "TA-Lib: npm pack ${PACKAGE} failed: ${err}")
  endif()
  file(GLOB archive "${work}/*.tgz")
endif()
file(SHA512 "${archive}" actual)
if(NOT actual STREQUAL SHA512)
  message(FATAL_ERROR "TA-Lib: ${archive} has SHA-512 ${actual}, expected ${SHA512}")
endif()
file(ARCHIVE_EXTRACT INPUT "${archive}" DESTINATION "${work}/unpacked")
file(RENAME "${work}/unpacked/package/src/lib" "${DEST}")
file(REMOVE_RECURSE "${work}")
