# Fails when git tracks, or would offer to track, what builds and test runs leave in the checkout:
# ctest's scratch (Testing/, with its LastTest.log) wherever ctest ran, and the build folders.
# Outside a git checkout (a package built from a copy of the tree) there is nothing to check.
#   cmake -DSOURCE_DIR=<checkout> -P tests/scratch_ignored.cmake

find_program(GIT git)
if(GIT)
  execute_process(COMMAND "${GIT}" -C "${SOURCE_DIR}" rev-parse --show-toplevel
    OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE result)
endif()
if(NOT GIT OR NOT result EQUAL 0)
  message(STATUS "skipped: not a git checkout")
  return()
endif()

set(scratch Testing/Temporary/LastTest.log Testing/Temporary/CTestCostData.txt
  tests/Testing/Temporary/LastTest.log build/CMakeCache.txt build-posix/blockclock
  build-asan/Testing/Temporary/LastTest.log obj-x86_64-linux-gnu/Makefile dist/build.log)
execute_process(COMMAND "${GIT}" -C "${SOURCE_DIR}" ls-files -- Testing "*/Testing" "build*"
  OUTPUT_VARIABLE tracked OUTPUT_STRIP_TRAILING_WHITESPACE)
if(tracked)
  string(REPLACE "\n" ", " tracked "${tracked}")
  message(FATAL_ERROR "git tracks what a build or a test run leaves: ${tracked}")
endif()
set(offered "")
foreach(path IN LISTS scratch)
  execute_process(COMMAND "${GIT}" -C "${SOURCE_DIR}" check-ignore -q --no-index -- "${path}"
    RESULT_VARIABLE ignored)
  if(NOT ignored EQUAL 0)
    list(APPEND offered "${path}")
  endif()
endforeach()
if(offered)
  message(FATAL_ERROR "git would offer to track: ${offered}")
endif()
message(STATUS "Builds and test runs leave nothing for git to track")
