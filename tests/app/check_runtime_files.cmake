# Fails when building TARGET alone would not make each of FILES ("|" between them), the files
# and folders the program reads at run time, each named as an argument of a build command (a
# compile definition that names it does not count): a fresh clone that builds only the
# program would show "404 Not Found" pages or miss its stock database.
#   cmake -DNINJA=... -DBUILD_DIR=... -DTARGET=... -DFILES=a|b -P check_runtime_files.cmake
execute_process(COMMAND "${NINJA}" -C "${BUILD_DIR}" -t commands "${TARGET}"
                OUTPUT_VARIABLE commands ERROR_VARIABLE errors RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cannot list the commands that build ${TARGET}: ${errors}")
endif()
string(REPLACE "|" ";" files "${FILES}")
foreach(file IN LISTS files)
  string(FIND "${commands}\n" " ${file} " between)
  string(FIND "${commands}\n" " ${file}\n" last)
  if(between EQUAL -1 AND last EQUAL -1)
    message(FATAL_ERROR "building ${TARGET} does not make ${file}, which it reads at run time")
  endif()
endforeach()
