# Import libraries that bind a system library when one of its routines is
# first called (MinGW's delay-load form), for the Windows module: it imports
# only KERNEL32 and the C run-time at start, so that no library is looked
# for before the start-up code has restricted the search to the system
# folder (src/platform/entry/windows_start.cpp).
#
# qel_delay_load_libraries(<out-variable> <library>...) makes
# lib<library>_delay.a for each, from the tool chain's own import library:
# its routines (the decorated stdcall names that nm lists) become a module
# definition file, which dlltool turns into the delay-load library. The
# libraries' paths are returned in <out-variable>.
function(qel_delay_load_libraries out)
  find_program(QEL_DLLTOOL ${QEL_MINGW_PREFIX}-dlltool REQUIRED)
  find_program(QEL_NM ${QEL_MINGW_PREFIX}-nm REQUIRED)
  set(made)
  foreach(library ${ARGN})
    find_library(QEL_IMPORT_${library} NAMES lib${library}.a REQUIRED)
    set(def ${CMAKE_BINARY_DIR}/delay-load/${library}.def)
    set(archive ${CMAKE_BINARY_DIR}/delay-load/lib${library}_delay.a)
    string(TOUPPER ${library} dll)
    add_custom_command(OUTPUT ${archive}
      COMMAND ${CMAKE_COMMAND} -DNM=${QEL_NM} -DIMPORTS=${QEL_IMPORT_${library}} -DDLL=${dll}.dll -DDEF=${def}
              -P ${CMAKE_SOURCE_DIR}/cmake/DelayLoadDef.cmake
      COMMAND ${QEL_DLLTOOL} --kill-at --input-def ${def} --output-delaylib ${archive}
      DEPENDS ${CMAKE_SOURCE_DIR}/cmake/DelayLoadDef.cmake
      COMMENT "Making the delay-load import library of ${dll}.dll"
      VERBATIM)
    list(APPEND made ${archive})
  endforeach()
  add_custom_target(qel_delay_load_libraries DEPENDS ${made})
  set(${out} ${made} PARENT_SCOPE)
endfunction()
