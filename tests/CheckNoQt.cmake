# Fails when a core source includes a Qt header.
file(GLOB_RECURSE _files ${SRC}/data/* ${SRC}/import/* ${SRC}/stats/* ${SRC}/analysis/* ${SRC}/export/* ${SRC}/report/* ${SRC}/chart/* ${SRC}/session/*)
foreach(_f IN LISTS _files)
  file(STRINGS ${_f} _hits REGEX "#[ \t]*include[ \t]*[<\"](Q[A-Za-z]+|qt[a-z]*/)")
  if(_hits)
    message(FATAL_ERROR "Qt include in core file ${_f}: ${_hits}")
  endif()
endforeach()
message(STATUS "core is Qt-free (${SRC})")

# With EXE: fails when that program needs a Qt library (the batch tool loads Qt only for pictures,
# through its module).
if(EXE)
  execute_process(COMMAND readelf -d ${EXE} RESULT_VARIABLE _rc OUTPUT_VARIABLE _dynamic)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "readelf -d ${EXE} failed")
  endif()
  string(REGEX MATCHALL "NEEDED[^\n]*Qt[^\n]*" _qt "${_dynamic}")
  if(_qt)
    message(FATAL_ERROR "${EXE} needs Qt: ${_qt}")
  endif()
  message(STATUS "${EXE} needs no Qt library")
endif()
