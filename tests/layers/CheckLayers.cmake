# The layers as the build enforces them: a file compiled with a layer's include directories (those
# of its library, tevra_<layer>, with the layers it links) reaches the folders of the layers below
# and fails to compile an include from a layer above. Called by the test layers.includes with
#   CXX (the compiler), OUT (a folder for the sources), SRC (src/), LAYERS (the core's layers,
#   ","-separated) and, per layer, INCLUDES_<layer> (its include directories, ";"-separated).
#
# 1. Every header of each layer at once, compiled (-fsyntax-only) with that layer's include
#    directories: the right way compiles, also in a header that no source of its layer includes.
# 2. One-line sources that include a header of a layer above: each must fail, for that header.
# 3. No relative include ("../analysis/..."), which would pass by the include roots.
set(_cases
  # layer     include of a layer above
  "stats      analysis/ReportText.h"
  "import     stats/TwoGroup.h"
  "analysis   import/DataImport.h"
  "analysis   session/MainState.h"
  "chart      export/SaveSeries.h"
  "chart      session/MainState.h"
  "export     report/ReportDocument.h"
  "report     import/DataImport.h"
  "report     session/MainState.h")
file(MAKE_DIRECTORY ${OUT})
set(_failures "")

function(_compile layer source)
  set(_flags -std=c++20 -fsyntax-only)
  foreach(_dir IN LISTS INCLUDES_${layer})
    list(APPEND _flags -I${_dir})
  endforeach()
  execute_process(COMMAND ${CXX} ${_flags} ${source} RESULT_VARIABLE _rc OUTPUT_VARIABLE _out
                  ERROR_VARIABLE _out)
  set(_rc ${_rc} PARENT_SCOPE)
  set(_out "${_out}" PARENT_SCOPE)
endfunction()

string(REPLACE "," ";" LAYERS "${LAYERS}")
foreach(_layer IN LISTS LAYERS)
  file(GLOB _headers RELATIVE ${SRC} ${SRC}/${_layer}/*.h)
  list(TRANSFORM _headers REPLACE "(.+)" "#include \"\\1\"\n")
  string(JOIN "" _text ${_headers})
  set(_source ${OUT}/headers_${_layer}.cpp)
  file(WRITE ${_source} "${_text}")
  _compile(${_layer} ${_source})
  if(NOT _rc EQUAL 0)
    string(APPEND _failures "  the headers of ${_layer} do not compile in their layer:\n${_out}\n")
  endif()
endforeach()

set(_n 0)
foreach(_case IN LISTS _cases)
  string(REGEX MATCHALL "[^ ]+" _case "${_case}")
  list(GET _case 0 _layer)
  list(GET _case 1 _header)
  math(EXPR _n "${_n} + 1")
  set(_source ${OUT}/wrong${_n}_${_layer}.cpp)
  file(WRITE ${_source} "#include \"${_header}\"\n")
  _compile(${_layer} ${_source})
  if(_rc EQUAL 0)
    string(APPEND _failures "  ${_layer} includes ${_header}, a layer above it\n")
  elseif(NOT _out MATCHES "${_header}: No such file")
    string(APPEND _failures "  ${_layer} including ${_header} failed otherwise:\n${_out}\n")
  endif()
endforeach()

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
message(STATUS "the headers of ${LAYERS} compile in their layers, ${_n} wrong-way includes fail")
