# Installs the build into a scratch DESTDIR and checks that exactly the program's files land there,
# all under the prefix: the binary, the manual, the desktop entry, the AppStream data, the bash
# completion, the icon, and for xscreensaver the hack (a link to the binary) and its settings. A
# module loaded at run time may also sit in ${LIBDIR}/blockclock/.
#   cmake -DBUILD_DIR=... -DPREFIX=... -DBINDIR=... -DLIBDIR=... -DLIBEXECDIR=... -DDATADIR=...
#         -DMANDIR=... -P this
# The directories are the absolute ones (CMAKE_INSTALL_FULL_*).
cmake_minimum_required(VERSION 3.20)
set(expected
  "${BINDIR}/blockclock"
  "${MANDIR}/man1/blockclock.1"
  "${DATADIR}/applications/blockclock.desktop"
  "${DATADIR}/metainfo/org.example.blockclock.metainfo.xml"
  "${DATADIR}/bash-completion/completions/blockclock"
  "${DATADIR}/icons/hicolor/scalable/apps/blockclock.svg"
  "${DATADIR}/icons/hicolor/48x48/apps/blockclock.png"
  "${DATADIR}/icons/hicolor/128x128/apps/blockclock.png"
  "${DATADIR}/icons/hicolor/256x256/apps/blockclock.png"
  "${LIBEXECDIR}/xscreensaver/blockclock"
  "${DATADIR}/xscreensaver/config/blockclock.xml"
)

set(destdir "${BUILD_DIR}/install-check")
file(REMOVE_RECURSE "${destdir}")
execute_process(COMMAND ${CMAKE_COMMAND} -E env "DESTDIR=${destdir}" ${CMAKE_COMMAND} --install "${BUILD_DIR}"
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed:\n${output}")
endif()

file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE "${destdir}" "${destdir}/*")
set(problems "")
# The hack is a link that leads to the program within the prefix, so it moves with it.
set(hack "${destdir}${LIBEXECDIR}/xscreensaver/blockclock")
if(NOT IS_SYMLINK "${hack}")
  string(APPEND problems "  ${LIBEXECDIR}/xscreensaver/blockclock is not a link\n")
else()
  file(READ_SYMLINK "${hack}" target)
  get_filename_component(resolved "${target}" ABSOLUTE BASE_DIR "${LIBEXECDIR}/xscreensaver")
  if(IS_ABSOLUTE "${target}" OR NOT resolved STREQUAL "${BINDIR}/blockclock")
    string(APPEND problems "  the hack leads to ${target}, not to ${BINDIR}/blockclock by a relative path\n")
  endif()
endif()
foreach(path IN LISTS installed)
  set(path "/${path}")
  if(path IN_LIST expected)
    list(REMOVE_ITEM expected "${path}")
  elseif(NOT path MATCHES "^${LIBDIR}/blockclock/[^/]+$")
    string(APPEND problems "  installed but not listed: ${path}\n")
  endif()
endforeach()
foreach(path IN LISTS expected)
  string(APPEND problems "  listed but not installed: ${path}\n")
endforeach()
if(NOT IS_DIRECTORY "${destdir}${PREFIX}")
  string(APPEND problems "  nothing under the prefix ${PREFIX}\n")
endif()
file(REMOVE_RECURSE "${destdir}")
if(problems)
  message(FATAL_ERROR "The installed files differ from the list:\n${problems}")
endif()
