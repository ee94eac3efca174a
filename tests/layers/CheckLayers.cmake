# The layers as the build enforces them: a file compiled with a layer's include directories (those
# of its library, tevra_<layer>, with the layers it links) reaches the folders of the layers below
# and fails to compile an include from a layer above. Each case compiles a one-line source with the
# compiler the build uses (-fsyntax-only) and checks the outcome; a right-way include in every
# layer shows that the check itself compiles. Called by the test layers.includes with
#   CXX (the compiler), OUT (a folder for the sources), SRC (src/) and, per layer, INCLUDES_<layer>
#   (its include directories, ";"-separated).
set(_cases
  # layer     include                        compiles
  "data       data/DynArray.h                yes"
  "stats      stats/TwoGroup.h               yes"
  "stats      analysis/ReportText.h          no"
  "import     import/DataImport.h            yes"
  "import     stats/TwoGroup.h               no"
  "analysis   analysis/FurtherResults.h      yes"
  "analysis   import/DataImport.h            no"
  "analysis   session/MainState.h            no"
  "chart      chart/ChartFillings.h          yes"
  "chart      export/SaveSeries.h            no"
  "chart      session/MainState.h            no"
  "export     export/SaveSeries.h            yes"
  "export     report/ReportDocument.h        no"
  "report     report/ReportDocument.h        yes"
  "report     import/DataImport.h            no"
  "report     session/MainState.h            no"
  "session    session/MainState.h            yes")
file(MAKE_DIRECTORY ${OUT})
set(_failures "")
set(_n 0)
foreach(_case IN LISTS _cases)
  string(REGEX MATCHALL "[^ ]+" _case "${_case}")
  list(GET _case 0 _layer)
  list(GET _case 1 _header)
  list(GET _case 2 _expected)
  math(EXPR _n "${_n} + 1")
  set(_source ${OUT}/probe${_n}_${_layer}.cpp)
  file(WRITE ${_source} "#include \"${_header}\"\n")
  set(_flags -std=c++20 -fsyntax-only)
  foreach(_dir IN LISTS INCLUDES_${_layer})
    list(APPEND _flags -I${_dir})
  endforeach()
  execute_process(COMMAND ${CXX} ${_flags} ${_source} RESULT_VARIABLE _rc
                  OUTPUT_VARIABLE _out ERROR_VARIABLE _out)
  if(_expected STREQUAL "yes" AND NOT _rc EQUAL 0)
    string(APPEND _failures "  ${_layer} cannot include ${_header}:\n${_out}\n")
  elseif(_expected STREQUAL "no" AND _rc EQUAL 0)
    string(APPEND _failures "  ${_layer} includes ${_header}, a layer above it\n")
  elseif(_expected STREQUAL "no" AND NOT _out MATCHES "${_header}: No such file")
    string(APPEND _failures "  ${_layer} including ${_header} failed otherwise:\n${_out}\n")
  endif()
endforeach()

# A relative include ("../analysis/...") would pass by the include roots.
file(GLOB_RECURSE _files ${SRC}/*.h ${SRC}/*.cpp)
foreach(_f IN LISTS _files)
  file(STRINGS ${_f} _hits REGEX "#[ \t]*include[ \t]*\"\\.\\./")
  if(_hits)
    string(APPEND _failures "  relative include in ${_f}: ${_hits}\n")
  endif()
endforeach()

if(_failures)
  message(FATAL_ERROR "The layers are not kept apart:\n${_failures}")
endif()
message(STATUS "${_n} includes across the layers compiled as expected")
