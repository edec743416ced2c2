# Fails when a file includes a folder its layer may not reach. The logic (app/, display/,
# dialog/) sees the machine only through services/; services/ knows no back end; host/ is what
# the device back ends share and knows neither of them; picture/ turns the console into pixels for
# the window and the web page; the back ends know nothing of each other. The entries, app/main.cpp
# and the web page's app/web_main.cpp, are where a back end is chosen, so they alone may name them.
#   cmake -DSOURCE_DIR=<checkout> -P tests/layering.cmake

set(allowed_app app display dialog services)
set(allowed_display display services)
set(allowed_dialog dialog services)
set(allowed_services services)
set(allowed_host host services)
set(allowed_terminal terminal host services)
set(allowed_picture picture services)
set(allowed_window window picture host services)
set(allowed_web web picture services)
set(project_folders app display dialog services host picture terminal window web tests tools)

set(violations "")
foreach(layer app display dialog services host picture terminal window web)
  file(GLOB_RECURSE sources "${SOURCE_DIR}/${layer}/*.cpp" "${SOURCE_DIR}/${layer}/*.h")
  foreach(source IN LISTS sources)
    file(RELATIVE_PATH name "${SOURCE_DIR}" "${source}")
    if(name STREQUAL "app/main.cpp" OR name STREQUAL "app/web_main.cpp")
      continue()
    endif()
    file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" included "${line}")
      string(REGEX MATCH "^[^/]*" folder "${included}")
      if(NOT included MATCHES "/")
        # A generated header (build_config.h) belongs to no folder.
        continue()
      endif()
      list(FIND project_folders "${folder}" known)
      list(FIND allowed_${layer} "${folder}" allowed)
      if(known GREATER_EQUAL 0 AND allowed LESS 0)
        string(APPEND violations "\n  ${name} includes ${included}")
      endif()
    endforeach()
  endforeach()
endforeach()

if(violations)
  message(FATAL_ERROR "Includes that cross the layers:${violations}")
endif()
message(STATUS "Every include stays within its layer")
