# Reads the functions the program calls from other libraries (its undefined dynamic symbols) and
# fails when they do not match the forms it was built with: with the POSIX forms it calls none of
# Linux's own signalfd, ppoll, eventfd, memfd_create, prctl or epoll; with the Linux forms it does
# call signalfd and memfd_create, which shows that the reading finds such calls at all.
#   cmake -DNM=<nm> -DPROGRAM=<blockclock> -DFORMS=linux|posix -P tests/system_calls.cmake

cmake_minimum_required(VERSION 3.20)

execute_process(COMMAND "${NM}" -D --undefined-only "${PROGRAM}"
  OUTPUT_VARIABLE symbols ERROR_VARIABLE errors RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${NM} could not read ${PROGRAM}: ${errors}")
endif()

# Each line is "  U name@VERSION"; fortified calls carry __ and _chk around the name.
string(REGEX MATCHALL "U [^\n]+" lines "${symbols}")
set(linux_only "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^U ([^@ ]+).*" "\\1" name "${line}")
  if(name MATCHES "^(__)?(signalfd|ppoll|eventfd|memfd_create|prctl|epoll)")
    list(APPEND linux_only "${name}")
  endif()
endforeach()
list(LENGTH lines count)
if(count EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} calls nothing from another library: not a program built here?")
endif()

if(FORMS STREQUAL "posix")
  if(linux_only)
    message(FATAL_ERROR "Built with the POSIX forms, the program still calls: ${linux_only}")
  endif()
  message(STATUS "Of ${count} functions from other libraries none is Linux's own")
else()
  foreach(expected IN ITEMS signalfd memfd_create)
    if(NOT expected IN_LIST linux_only)
      message(FATAL_ERROR "Built with the Linux forms, the program should call ${expected}; "
                          "it calls only: ${linux_only}")
    endif()
  endforeach()
  message(STATUS "The Linux forms' calls: ${linux_only}")
endif()
