# The logic/window boundary, enforced on every test build:
# - qz_logic_link_check links every logic library in whole (every object, used or not) with
#   neither Qt Widgets, Qt PrintSupport nor a ui library, so a logic object that refers to a window
#   symbol fails the link; it keeps every library it is given (--no-as-needed) and fails when one
#   of them is Widgets or PrintSupport, whatever way a logic library brought it in.
# - the test LogicIncludes fails when a logic file includes a Widgets or PrintSupport header.
get_property(_logic GLOBAL PROPERTY QZ_LOGIC_LIBRARIES)
set(_whole "")
foreach(_l IN LISTS _logic)
  list(APPEND _whole "$<TARGET_FILE:${_l}>")
endforeach()
add_executable(qz_logic_link_check ${CMAKE_CURRENT_SOURCE_DIR}/boundary/LogicLinkCheck.cpp)
target_link_libraries(qz_logic_link_check PRIVATE
  -Wl,--no-as-needed -Wl,--whole-archive ${_whole} -Wl,--no-whole-archive ${_logic})
set_target_properties(qz_logic_link_check PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
add_custom_command(TARGET qz_logic_link_check POST_BUILD
  COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:qz_logic_link_check>
          -P ${CMAKE_CURRENT_SOURCE_DIR}/boundary/CheckNoWidgetsNeeded.cmake
  VERBATIM)
add_test(NAME LogicLinkCheck COMMAND qz_logic_link_check)

set(_sources "")
foreach(_l IN LISTS _logic)
  get_target_property(_s ${_l} SOURCES)
  foreach(_f IN LISTS _s)
    if(IS_ABSOLUTE "${_f}" AND _f MATCHES "^${CMAKE_SOURCE_DIR}/")
      list(APPEND _sources "${_f}")
    endif()
  endforeach()
endforeach()
function(qz_module_dirs out)
  set(_dirs "")
  foreach(_m ${ARGN})
    get_target_property(_inc Qt6::${_m} INTERFACE_INCLUDE_DIRECTORIES)
    foreach(_d IN LISTS _inc)
      if(_d MATCHES "/Qt${_m}$")
        list(APPEND _dirs "${_d}")
      endif()
    endforeach()
  endforeach()
  set(${out} ${_dirs} PARENT_SCOPE)
endfunction()
qz_module_dirs(_forbidden_dirs Widgets PrintSupport)
qz_module_dirs(_allowed_dirs Core Gui Network SerialPort DBus Multimedia)
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/logic_includes_input.cmake
  "set(SOURCES \"${_sources}\")\nset(FORBIDDEN_DIRS \"${_forbidden_dirs}\")\nset(ALLOWED_DIRS \"${_allowed_dirs}\")\n")
add_test(NAME LogicIncludes
  COMMAND ${CMAKE_COMMAND} -DINPUT=${CMAKE_CURRENT_BINARY_DIR}/logic_includes_input.cmake
          -P ${CMAKE_CURRENT_SOURCE_DIR}/boundary/CheckLogicIncludes.cmake)
