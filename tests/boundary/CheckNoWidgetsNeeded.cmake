# cmake -P, after linking the logic link check: fails (and removes the program, so the next build
# checks again) when the program needs the Qt Widgets or PrintSupport library, which happens when a
# logic library links one, even hidden in a generator expression.
#   PROGRAM  the program
execute_process(COMMAND readelf -d "${PROGRAM}" OUTPUT_VARIABLE _dyn RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
  file(REMOVE "${PROGRAM}")
  message(FATAL_ERROR "readelf failed on ${PROGRAM}")
endif()
string(REGEX MATCHALL "NEEDED[^\n]*\\[[^]\n]*(Widgets|PrintSupport)[^]\n]*\\]" _bad "${_dyn}")
if(_bad)
  file(REMOVE "${PROGRAM}")
  message(FATAL_ERROR "a logic library links Qt Widgets or PrintSupport: ${_bad}")
endif()
