# Fails when a core source includes a Qt header.
file(GLOB_RECURSE _files ${SRC}/data/* ${SRC}/import/* ${SRC}/stats/* ${SRC}/analysis/* ${SRC}/export/* ${SRC}/chart/*)
foreach(_f IN LISTS _files)
  file(STRINGS ${_f} _hits REGEX "#[ \t]*include[ \t]*[<\"](Q[A-Za-z]+|qt[a-z]*/)")
  if(_hits)
    message(FATAL_ERROR "Qt include in core file ${_f}: ${_hits}")
  endif()
endforeach()
message(STATUS "core is Qt-free (${SRC})")
